// A hang-up or termination signal from the BBS counts as a lost carrier, also in
// a local run, so the run still ends through the door exit and the drop file is
// written back. Once the exit runs, its own pauses must not start it again.
#include "door/dos/program_end.h"
#include "door/run/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"

void CheckHangupSignal() {
  if (HangupSignalled() && !DoorInfo.ExitRunning) CarrierLost();
}
