// quintarl: the store door. Hang-up and termination signals are held from the
// first moment until the PC platform's handlers stand; then the command line
// for the kit, then the store, which ends the program through the door exit.
#include "door/dos/program_end.h"
#include "door/dos/signals.h"
#include "door/run/door_start.h"
#include "store/store_main.h"

int main(int argc, char** argv) {
  HoldSignalsUntilHandled();
  PcPlatformStart();
  SetDoorCommandLine(argc, argv);
  StoreMain();
}
