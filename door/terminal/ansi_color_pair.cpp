// AnsiColorPair: one ANSI sequence for a foreground on a background. PC
// background numbers run blue-green-red, ANSI ones red-green-blue.
#include <array>

#include "door/terminal/door_info.h"
#include "door/terminal/menu.h"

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
