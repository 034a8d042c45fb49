// A hang-up or termination signal from the BBS counts as a lost carrier, also in
// a local run, so the run still ends through the door exit and the drop file is
// written back. So does the sysop's terminal going away in a local run, which
// then has nobody left; a remote run goes on head-less for its caller. Once the
// exit runs, its own pauses must not start it again. A key at a console too
// small to show the door ends the run as the sysop's send-back does: a caller
// still on the line gets the good-bye.
#include "door/dos/console.h"
#include "door/dos/program_end.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/run_end.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"

void CheckHangupSignal() {
  if (DoorInfo.Run == RunState::Exiting) return;
  if (ConsoleEndRequested() && !HangupSignalled()) {
    LogDoorEvent("The sysop ended the run at a console too small to show it");
    RaiseRunState(RunState::Ending);
    EndDoorRun();
  }
  if (HangupSignalled() || (DoorInfo.BaudRate == 1 && ConsoleGone())) CarrierLost();
}
