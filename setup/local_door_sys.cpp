// Reading and rewriting the local DOOR.SYS. Its failures end the program the way
// the door's start-up ends on its own: a message on the local console (standard
// error when head-less) and a non-zero exit.
#include "setup/local_door_sys.h"

#include "door/dos/dos_files_lines.h"
#include "door/dos/dos_files_replace.h"
#include "door/run/file_exists.h"
#include "door/run/local_message.h"
#include "door/run/writeback_file.h"

const std::string LocalDoorSysName = "DOOR.SYS";

namespace {

[[noreturn]] void LocalDoorSysFailure(const std::string& what) {
  StartFailure({{12, "Drop file ( " + LocalDoorSysName + " ) " + what}});
}

}  // namespace

std::vector<std::string> ReadLocalDoorSys() {
  if (FileExists(LocalDoorSysName) == 0)
    StartFailure({{12, "Could not find ( " + LocalDoorSysName + " )!"}});
  std::vector<std::string> lines;
  std::string error;
  if (!DosReadFirstLines(LocalDoorSysName, LocalDoorSysLines, lines, error))
    LocalDoorSysFailure("could not be read: " + error);
  if (lines.size() < LocalDoorSysLines)
    LocalDoorSysFailure("is damaged: it has " + std::to_string(lines.size()) + " lines, " +
                        std::to_string(LocalDoorSysLines) + " are needed");
  return lines;
}

void WriteLocalDoorSys(const std::vector<std::string>& lines) {
  std::string error;
  if (!DosReplaceFile(LocalDoorSysName, CrLfLines(lines), error))
    StartFailure({{12, "Could not write ( " + LocalDoorSysName + " ): " + error}});
}
