// Door start-up: the command line, the configuration file, the drop-file kind,
// the kit's tables, one drop-file reader. Ends the program on a start-up failure.
// Also what a door program calls around it (the operations live in files of
// their own: door_command_line.cpp, configuration_file.cpp, file_exists.cpp,
// node_busy.cpp).
#pragma once

#include <string>

// The command line after the program name, as DOS would pass it (words joined
// by blanks). main() stores it before DoorStart.
void SetDoorCommandLine(int argc, char** argv);
// Starts the run from the stored command line: CONFIG-FILE [KIND]; the exit is
// installed as the end of the run, and a remote caller's port is open after it.
void DoorStart();
// The configuration file that DoorStart leaves open; the program closes it.
void CloseConfigurationFile();
int FileExists(const std::string& name);  // -1 when an entry matches, else 0
// Another node's busy file ends the run with a notice; otherwise this node
// writes BusyFileName, which its exit deletes.
void NodeBusyCheck();
