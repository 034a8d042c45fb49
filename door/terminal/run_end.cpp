// The handler the run layer installs for the end of a door run.
#include "door/terminal/run_end.h"

#include "door/dos/program_end.h"

namespace {
RunEndHandler installed = nullptr;
}

void SetRunEndHandler(RunEndHandler handler) { installed = handler; }

RunEndHandler InstalledRunEndHandler() { return installed; }

void EndDoorRun() {
  if (installed) installed();  // the run's exit ends the program itself
  DosTerminate(0);
}
