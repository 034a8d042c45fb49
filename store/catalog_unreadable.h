// The screen of a catalogue that cannot be read for a pass.
#pragma once

#include <string>

// The reason, centred in light red nine lines down on a cleared screen, for 3
// seconds; the store function then returns to the main menu.
void ShowCatalogUnreadable(const std::string& error);
