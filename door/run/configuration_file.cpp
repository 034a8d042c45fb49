// The configuration file's first four lines are read through its DOS name (a
// regular file only); the start-up leaves
// it "open" for the door program to close, as the kit's callers expect.
#include "door/run/configuration_file.h"

#include "door/dos/control_bytes.h"
#include "door/dos/dos_files_lines.h"
#include "door/run/drop_lines.h"
#include "door/run/local_message.h"
#include "door/terminal/door_info.h"

namespace {
bool configurationOpen = false;
}

void ReadConfigurationFile(const std::string& name) {
  DropLines file;
  std::string error;
  if (!DosReadFirstLines(name, 4, file.lines, error))
    StartFailure({{12, "Configuration file ( " + name + " ) could not be read: " + error}});
  if (file.lines.size() < 4)
    StartFailure({{12, "Configuration file ( " + name + " ) has fewer than four lines!"}});
  // The BBS's and the sysop's names go into MESSAGE.TXT and onto both screens:
  // their control bytes are blanks there. The path stays as given, to be opened.
  for (std::size_t line = 1; line < 4; ++line) BlankControlBytes(file.lines[line]);
  DoorInfo.DropFilePath = file.lines[0];
  DoorInfo.BbsName = file.lines[1];
  DoorInfo.SysopFirstName = file.lines[2];
  DoorInfo.SysopLastName = file.lines[3];
  configurationOpen = true;
}

bool ConfigurationFileOpen() { return configurationOpen; }

void CloseConfigurationFile() { configurationOpen = false; }
