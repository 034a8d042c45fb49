// qtreset: the local set-up utility. The PC platform comes first, then the
// command line for the kit, then the utility, which ends the program itself.
#include "door/dos/program_end.h"
#include "door/run/door_start.h"
#include "setup/local_setup.h"

int main(int argc, char** argv) {
  PcPlatformStart();
  SetDoorCommandLine(argc, argv);
  LocalSetup();
}
