// The printer menu's short screens: each on a cleared screen, nine lines down,
// centred, then a pause before the printer menu comes back.
#pragma once

#include <string>

// The screen alone, no pause: for what the caller is to watch next.
void ShowTagFileScreen(const std::string& text, int colour);
// No tag file to print or erase: light red, the bell, 5 seconds.
void ShowTagFileMissing(const std::string& text);
// The step about to be done: light green, 3 seconds.
void ShowTagFileStep(const std::string& text);
// A tag file that is there but cannot be read or deleted (locked by another
// node, say): the reason in light red, 3 seconds.
void ShowTagFileTrouble(const std::string& error);
