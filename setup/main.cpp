// qtreset: the local set-up utility. Hang-up and termination signals are held
// from the first moment until the PC platform's handlers stand; then the
// command line for the kit, then the utility, which ends the program itself.
#include "door/dos/program_end.h"
#include "door/dos/signals.h"
#include "door/run/door_start.h"
#include "setup/local_setup.h"

int main(int argc, char** argv) {
  HoldSignalsUntilHandled();
  PcPlatformStart();
  SetDoorCommandLine(argc, argv);
  LocalSetup();
}
