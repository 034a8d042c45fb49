// The lightbar menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Lists items[1..count] (items[0] unused), centred when centre is 1, then the
// prompt, and puts the choice in choice: a number typed, or the bar (moved with
// + and - or the cursor keys) and Enter. On a plain remote the bar is not drawn
// and its place does not wrap, so Enter may give 0 or count + 1 and beyond.
// showHead draws the screen above the items from a cleared one, as the caller
// drew it before the call; after a chat at the menu it puts that screen back
// (without it the rows above the items stay blank).
void LightbarMenu(const std::vector<std::string>& items, int centre, int itemColour,
                  int count, std::string& prompt, int promptColour, int& choice,
                  const std::function<void()>& showHead = {});
