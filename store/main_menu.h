// The store's main menu: seven items on a lightbar, the caller's minutes, and the
// dispatch to the store function of the item chosen.
#pragma once

#include <string>
#include <vector>

// The main-menu item texts, slots 1-7 (each 63 characters).
extern const std::vector<std::string> MainMenuTexts;

// The menu shown and the caller's choice given back, nothing run yet.
int ChooseFromMainMenu();
// One showing of the menu and the run of the function chosen; gives the choice.
int MainMenuOnce();
// The store's main loop; it ends only through the quit or the door exit.
[[noreturn]] void MainMenu();
