// Carrier loss: the message stays on the local screen, the run becomes local so
// that nothing more is sent, and the door exit ends it.
#include "door/dos/video.h"
#include "door/terminal/run_end.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"

void CarrierLost() {
  // A loss during the exit ends nothing the log has not been told of already.
  if (DoorInfo.Run != RunState::Exiting) LogDoorEvent("Carrier lost: the run ends");
  VideoSetColor(12, 0);
  if (VideoCursorColumn() != 1) LocalNewLine();  // end a line the cut-off output left open
  LocalNewLine();
  ShowLocal("Carrier Dropped...");
  LocalNewLine();
  DoorInfo.BaudRate = 1;
  EndDoorRun();
}
