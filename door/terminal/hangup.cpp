// A hang-up or termination signal from the BBS counts as a lost carrier, also in
// a local run, so the run still ends through the door exit and the drop file is
// written back. So does the sysop's terminal going away in a local run, which
// then has nobody left; a remote run goes on head-less for its caller. Once the
// exit runs, its own pauses must not start it again.
#include "door/dos/console.h"
#include "door/dos/program_end.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"

void CheckHangupSignal() {
  if (DoorInfo.Run == RunState::Exiting) return;
  if (HangupSignalled() || (DoorInfo.BaudRate == 1 && ConsoleGone())) CarrierLost();
}
