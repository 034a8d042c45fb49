// Main-menu item 5: the printer menu, which prints the node's tag file on the
// local printer (LPT1) or erases it.
#pragma once

#include <string>
#include <vector>

// The printer menu's items, slots 1-3 (slot 0 unused).
extern const std::vector<std::string> PrinterMenuTexts;

// The menu, shown again after each print or erase, until the caller chooses 3.
void PrintMenu();
