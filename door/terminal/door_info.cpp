// The one door record of the program and its reset to the state of program load.
#include "door/terminal/door_info.h"

DoorInfoRecord DoorInfo;

void ResetDoorInfo() { DoorInfo = DoorInfoRecord(); }
