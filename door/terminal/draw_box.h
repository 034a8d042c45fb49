// Framed boxes.
#pragma once

#include <string>
#include <vector>

// A framed box of style over rows top..bottom-1 and columns left..right-1 with
// a shadow, lines inside; drawn locally and sent as whole rows.
void DrawBox(int& top, int& left, int& bottom, int& right, int& frameFg, int& frameBg,
             int& fillFg, int& fillBg, int& style, int& ignored,
             const std::vector<std::string>& lines);
