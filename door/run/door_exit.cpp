// DoorExit: its steps in order. exitStep records the step in progress; a call
// while the exit runs (a lost carrier during the good-bye) cannot return, so it
// finishes the good-bye and goes on with the steps after the interrupted one.
#include "door/run/door_exit.h"

#include <cstdint>

#include "door/com/com.h"
#include "door/dos/dos_files.h"
#include "door/dos/dos_share.h"
#include "door/dos/program_end.h"
#include "door/run/drop_writebacks.h"
#include "door/run/goodbye_text.h"
#include "door/run/local_message.h"
#include "door/terminal/door_info.h"
#include "door/terminal/remote.h"
#include "door/terminal/send_remote.h"

namespace {

void DeleteBusyFile() {
  if (DoorInfo.BusyFileCreated != 1) return;
  std::string error;
  if (!DosDeleteFile(DoorInfo.BusyFileName, error))
    ShowLocalMessage({12, "Could not delete ( " + DoorInfo.BusyFileName + " ): " + error});
}

// The caller's terminal goes back to its own colours before the line closes, so
// what it shows next (a telnet client's closing line, the BBS's prompt) is not in
// the door's last colour. A plain terminal takes no sequence; after a hang-up the
// run is local and nothing is sent.
void ResetCallerColours() {
  if (DoorInfo.GraphicsMode == 1) SendRemote("\x1b[0m");
}

bool keepDropFile = false;

void WriteBack() {
  if (!keepDropFile) WriteBackDropFile(DoorInfo.DropFileKind);
}

void RestoreShareRetry() {
  if (DoorInfo.ShareLoaded != 1) return;
  int16_t retries = 3, delay = 1;  // DOS's own defaults
  SetShareRetry(retries, delay);
}

// After a lost carrier the run is local and the driver's clean-up closes the port.
// What a caller who held his output has not taken yet goes first, unless his
// line stalls.
void ClosePort() {
  if (DoorInfo.BaudRate == 1 || DoorInfo.ComPortName == "COM0:") return;
  FinishOutput();
  int16_t port = static_cast<int16_t>(DoorInfo.ComPortNumber), status = 0;
  ComClose(port, status);
}

using ExitStepFunction = void (*)();
// Step n runs ExitSteps[n - 1]; the program end follows the last.
constexpr ExitStepFunction ExitSteps[] = {DeleteBusyFile, ShowGoodbye, ResetCallerColours,
                                          WriteBack, RestoreShareRetry, ClosePort};
constexpr int GoodbyeStep = 2;
constexpr int StepCount = sizeof ExitSteps / sizeof ExitSteps[0];

// The step in progress while the run state is Exiting: a re-entry goes on with
// the next one.
int exitStep = 0;

void RunStepsFrom(int first) {
  for (int step = first; step <= StepCount; ++step) {
    exitStep = step;
    ExitSteps[step - 1]();
  }
}

}  // namespace

void KeepDropFileAsItStands() { keepDropFile = true; }

void DoorExit() {
  if (DoorInfo.Run != RunState::Exiting) {
    RaiseRunState(RunState::Exiting);
    RunStepsFrom(1);
  } else if (exitStep == GoodbyeStep) {
    ResumeGoodbye();
    RunStepsFrom(GoodbyeStep + 1);
  } else {
    RunStepsFrom(exitStep + 1);
  }
  exitStep = StepCount + 1;
  DosTerminate(0);
}
