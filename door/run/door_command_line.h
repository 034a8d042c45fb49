// The program's command line after its name, kept for the start-up.
#pragma once

#include <string>

const std::string& DoorCommandLine();
