// The one door record of the program and its reset to the state of program load.
#include "door/terminal/door_info.h"

DoorInfoRecord DoorInfo;

void RaiseRunState(RunState state) {
  if (state > DoorInfo.Run) DoorInfo.Run = state;
}

void ResetDoorInfo() { DoorInfo = DoorInfoRecord(); }
