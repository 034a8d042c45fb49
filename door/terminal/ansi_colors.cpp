// The remote colour sequences: one per PC text colour, and one for a foreground
// on a background.
#include "door/terminal/ansi_colors.h"

#include <array>

#include "door/terminal/door_info.h"

// The remote colour sequence of each PC text colour. Every entry starts with the
// reset attribute, so a colour change also ends bold, blink or reverse.
namespace {

const char* const AnsiColorTable[16] = {
    "\x1b[0;30m",    // 0 black
    "\x1b[0;34m",    // 1 blue
    "\x1b[0;32m",    // 2 green
    "\x1b[0;36m",    // 3 cyan
    "\x1b[0;31m",    // 4 red
    "\x1b[0;35m",    // 5 magenta
    "\x1b[0;33m",    // 6 brown
    "\x1b[0;37m",    // 7 white
    "\x1b[0;1;30m",  // 8 grey: bold black
    "\x1b[0;1;34m",  // 9 light blue
    "\x1b[0;1;32m",  // 10 light green
    "\x1b[0;1;36m",  // 11 light cyan
    "\x1b[0;1;31m",  // 12 light red
    "\x1b[0;1;35m",  // 13 light magenta
    "\x1b[0;1;33m",  // 14 yellow: bold brown
    "\x1b[0;1;37m",  // 15 bright white
};

}  // namespace

const char* AnsiColorSequence(int colour) {
  if (colour < 0 || colour > 15) return "";
  return AnsiColorTable[colour];
}

// AnsiColorPair: one ANSI sequence for a foreground on a background. PC
// background numbers run blue-green-red, ANSI ones red-green-blue.
namespace {

// PC background colour 0-7 -> ANSI background code.
constexpr std::array<int, 8> AnsiBackground = {
    40,  // black
    44,  // blue
    42,  // green
    46,  // cyan
    41,  // red
    45,  // magenta
    43,  // brown
    47,  // white
};

}  // namespace

void AnsiColorPair(int& foreground, int& background, std::string& code) {
  code = foreground >= 0 && foreground <= 15 ? DoorInfo.AnsiCodes[foreground] : "\x1b[0m";
  if (background >= 0 && background <= 7) background = AnsiBackground[background];
  if (!code.empty()) code.pop_back();
  code.append(";").append(std::to_string(background)).append("m");
}
