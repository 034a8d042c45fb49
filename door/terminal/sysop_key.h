// The sysop's function keys.
#pragma once

#include <string>

// Acts on a sysop key (F8 sends the caller back to the BBS; F4, F7, Alt-X and
// Alt-N flip their toggles and redraw the status rows); other keys do nothing.
void SysopKey(const std::string& key);
// One of the extended keys SysopKey acts on.
bool IsSysopKey(const std::string& key);
