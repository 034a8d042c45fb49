// Tagging a keyword-search entry for the printer.
#pragma once

#include <string>
#include <vector>

// Appends the entry to the node's tag file (with the file's head when it is
// new) and asks how to go on; true for "M" (more), false for "Q".
bool TagEntry(const std::string& matchLine, const std::vector<std::string>& entryLines);
