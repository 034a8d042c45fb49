// NodeBusyCheck: a flag file for BBSs where two nodes share one door directory.
// Its presence means another node runs the door; this node's exit deletes only
// a file this node made.
#include "door/run/node_busy.h"

#include "door/dos/dos_files_replace.h"
#include "door/run/door_exit.h"
#include "door/run/file_exists.h"
#include "door/run/local_message.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"

void NodeBusyCheck() {
  if (FileExists(DoorInfo.BusyFileName) == -1) {
    PrintLine("Sorry, but " + DoorInfo.ProgramName + " is in use by the other node.", 0, 1, 12);
    DoorExit();
  }
  std::string error;
  std::string line = DoorInfo.ProgramName + " - Now Busy - Lintelry 2.0 - By Quarnell\r\n";
  if (!DosReplaceFile(DoorInfo.BusyFileName, line, error)) {
    ShowLocalMessage({12, "Could not create ( " + DoorInfo.BusyFileName + " ): " + error});
    return;
  }
  DoorInfo.BusyFileCreated = 1;
}
