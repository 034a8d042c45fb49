// What a line says to the sysop while it waits at open ("Waiting for a caller on
// ..."). The serial platform knows no screen: the layer above that has one sets
// where the text goes; until it does, it goes nowhere.
#pragma once

#include <string>

using LineNoticeHook = void (*)(const std::string& text);

void SetLineNoticeHook(LineNoticeHook hook);
// Plain ASCII text of one line, shown at once.
void ShowLineNotice(const std::string& text);
