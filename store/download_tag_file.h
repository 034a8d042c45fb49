// Printer-menu item 4: the node's tag file sent to the caller's computer by the
// transfer program the sysop set (ZMODEM's sz, usually).
#pragma once

#include "door/dos/download_setting.h"

// The menu offers the download: a transfer program is set and the caller is
// on a line (a local run has no computer at the far end to receive it).
bool DownloadOffered(const DownloadSetting& download);
// Sends a copy of the tag file, then tells the caller how it went; the tag file
// itself is only read.
void DownloadTagFile(const DownloadSetting& download);
