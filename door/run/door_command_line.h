// The program's command line after its name, kept for the start-up.
#pragma once

#include <string>

// The command line after the program name, as DOS would pass it (words joined
// by blanks). main() stores it before DoorStart.
void SetDoorCommandLine(int argc, char** argv);

// The words after the program name as SetDoorCommandLine stored them.
const std::string& DoorCommandLine();
