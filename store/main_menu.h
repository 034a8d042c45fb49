// The store's main menu: seven items on a lightbar, the caller's minutes, and the
// dispatch to the store function of the item chosen.
#pragma once

#include <string>
#include <vector>

#include "door/dos/download_setting.h"

// The main-menu item texts, slots 1-7 (each 63 characters).
extern const std::vector<std::string> MainMenuTexts;

// The menu shown and the caller's choice given back, nothing run yet.
int ChooseFromMainMenu();
// One showing of the menu and the run of the function chosen; gives the choice.
// download is the transfer program the printer menu may offer.
int MainMenuOnce(const DownloadSetting& download = {});
// The store's main loop; it ends only through the quit or the door exit.
[[noreturn]] void MainMenu(const DownloadSetting& download);
