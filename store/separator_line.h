// The rule line of the store's screens: 78 lower half blocks, built once at start.
#pragma once

#include <string>

extern std::string SeparatorLine;
void BuildSeparatorLine();
