// The keyboard time-out's end of a run, shared by the waits for a key and the
// waits for a caller who takes no output.
#include "door/terminal/keyboard_timeout.h"

#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/output.h"
#include "door/terminal/run_end.h"

const std::string KeyboardExpiredText = "Sorry, but your keyboard time has expired!";

void EndRunAtKeyboardTimeout() {
  RaiseRunState(RunState::Ending);
  LogDoorEvent("Keyboard time-out: five minutes without a key, the run ends");
  PrintLine(KeyboardExpiredText, 1, 1, 12);
  EndDoorRun();
}
