// The program's command line after its name, kept for the start-up.
#pragma once

#include <string>

// The words after the program name as SetDoorCommandLine stored them.
const std::string& DoorCommandLine();
