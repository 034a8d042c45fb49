// Lightbar menu and boxes.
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
// A framed box of style over rows top..bottom-1 and columns left..right-1 with
// a shadow, lines inside; drawn locally and sent as whole rows.
void DrawBox(int& top, int& left, int& bottom, int& right, int& frameFg, int& frameBg,
             int& fillFg, int& fillBg, int& style, int& ignored,
             const std::vector<std::string>& lines);
// The ANSI sequence of foreground on background into code; background becomes
// its ANSI code (40-47) in the caller's variable.
void AnsiColorPair(int& foreground, int& background, std::string& code);
