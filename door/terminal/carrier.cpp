// Carrier loss, and the hang-up and termination signals that count as one: the
// message stays on the local screen, the run becomes local so that nothing more
// is sent, and the door exit ends it.
#include "door/dos/program_end.h"
#include "door/dos/video.h"
#include "door/terminal/run_end.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"

namespace {

// A BBS (or a sysop) that ends the door with SIGTERM or ^C has not lost its
// caller: the log says so, so nobody hunts a line fault that never was.
std::string RunEndEvent() {
  const int termination = TerminationSignalled();
  if (termination == 0) return "Carrier lost: the run ends";
  return "Terminated by signal " + std::to_string(termination) + ": the run ends";
}

}  // namespace

void CarrierLost() {
  // A loss during the exit ends nothing the log has not been told of already.
  if (DoorInfo.Run != RunState::Exiting) LogDoorEvent(RunEndEvent());
  VideoSetColor(12, 0);
  if (VideoCursorColumn() != 1) LocalNewLine();  // end a line the cut-off output left open
  LocalNewLine();
  ShowLocal("Carrier Dropped...");
  LocalNewLine();
  DoorInfo.BaudRate = 1;
  EndDoorRun();
}
