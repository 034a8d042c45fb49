// Lightbar menu and boxes.
#pragma once

#include <string>
#include <vector>

// items[1..count]; items[0] unused.
void LightbarMenu(const std::vector<std::string>& items, int centre, int itemColour,
                  int count, std::string& prompt, int promptColour, int& choice);
void DrawBox(int& top, int& left, int& bottom, int& right, int& frameFg, int& frameBg,
             int& fillFg, int& fillBg, int& style, int& ignored,
             const std::vector<std::string>& lines);
void AnsiColorPair(int& foreground, int& background, std::string& code);
