// The one door record of the program and its reset to the state of program load.
#include "door/run/door_info.h"

DoorInfoRecord DoorInfo;

void ResetDoorInfo() { DoorInfo = DoorInfoRecord(); }
