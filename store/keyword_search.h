// Main-menu item 3: search the product file for a keyword, show each matching
// entry in turn, and tag entries into the node's tag file for printing.
#pragma once

#include <string>
#include <vector>

// The search screen, the scan and its entries, until the caller quits.
void KeywordSearch();

// Appends the entry to the node's tag file (with the file's head when it is
// new) and asks how to go on; true for "M" (more), false for "Q".
bool TagEntry(const std::string& matchLine, const std::vector<std::string>& entryLines);
