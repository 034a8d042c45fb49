// Whether a file is there, as a door program asks it.
#pragma once

#include <string>

int FileExists(const std::string& name);  // -1 when an entry matches, else 0
