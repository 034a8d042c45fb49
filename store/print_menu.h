// Main-menu item 5: the printer menu, which prints the node's tag file on the
// local printer (LPT1) or erases it, and where the sysop set a transfer program
// and the caller is remote, sends it to the caller's computer.
#pragma once

#include <string>
#include <vector>

#include "door/dos/download_setting.h"

// The printer menu's items, slots 1-4 (slot 0 unused); slot 4, the download, is
// listed only where it is offered.
extern const std::vector<std::string> PrinterMenuTexts;

// The menu, shown again after each print, erase or download, until the caller
// chooses 3.
void PrintMenu(const DownloadSetting& download);
