// The store's main menu: seven items on a lightbar, the caller's minutes, and the
// dispatch to the store function of the item chosen.
#pragma once

#include <string>
#include <vector>

// Slots 0-7, slot 0 unused; the printer menu refills slots 1-3 with its own items.
extern std::vector<std::string> MenuItems;
// What the last lightbar menu returned.
extern int MenuChoice;

// The main-menu item texts, slots 1-7 (each 63 characters).
extern const std::vector<std::string> MainMenuTexts;

// The menu shown and the caller's choice left in MenuChoice, nothing run yet.
void ChooseFromMainMenu();
// One showing of the menu and the run of the function chosen.
void MainMenuOnce();
// The store's main loop; it ends only through the quit or the door exit.
[[noreturn]] void MainMenu();
