// The store program's spine: door start, the store's settings, the catalogue
// check, the welcome screen and the main menu.
#pragma once

#include "door/dos/download_setting.h"

// download: the transfer program the printer menu may offer (none: no download).
[[noreturn]] void StoreMain(const DownloadSetting& download);
