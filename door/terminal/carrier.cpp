// Carrier loss, and the hang-up and termination signals that count as one: the
// message stays on the local screen, the run becomes local so that nothing more
// is sent, and the door exit ends it.
#include "door/terminal/carrier.h"

#include "door/dos/console.h"
#include "door/dos/program_end.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/run_end.h"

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

// A hang-up or termination signal from the BBS counts as a lost carrier, also in
// a local run, so the run still ends through the door exit and the drop file is
// written back. So does the sysop's terminal going away in a local run, which
// then has nobody left; a remote run goes on head-less for its caller. Once the
// exit runs, its own pauses must not start it again. A key at a console too
// small to show the door ends the run as the sysop's send-back does: a caller
// still on the line gets the good-bye.
void CheckHangupSignal() {
  if (DoorInfo.Run == RunState::Exiting) return;
  if (ConsoleEndRequested() && !HangupSignalled()) {
    LogDoorEvent("The sysop ended the run at a console too small to show it");
    RaiseRunState(RunState::Ending);
    EndDoorRun();
  }
  if (HangupSignalled() || (DoorInfo.BaudRate == 1 && ConsoleGone())) CarrierLost();
}
