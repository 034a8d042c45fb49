// Door start-up: the command line, the configuration file, the drop-file kind,
// the kit's tables, one drop-file reader. Ends the program on a start-up failure.
#pragma once

#include <string>

// The command line after the program name, as DOS would pass it (words joined
// by blanks). main() stores it before DoorStart.
void SetDoorCommandLine(int argc, char** argv);
void DoorStart();
// The configuration file that DoorStart leaves open; the program closes it.
void CloseConfigurationFile();
int FileExists(const std::string& name);  // -1 when an entry matches, else 0
void NodeBusyCheck();
