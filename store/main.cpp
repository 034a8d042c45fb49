// quintarl: the store door. The PC platform comes first, then the command line
// for the kit, then the store, which ends the program through the door exit.
#include "door/dos/program_end.h"
#include "door/run/door_start.h"
#include "store/store_main.h"

int main(int argc, char** argv) {
  PcPlatformStart();
  SetDoorCommandLine(argc, argv);
  StoreMain();
}
