// Text shown with a colour per class of character: brackets and their contents,
// punctuation, capitals, small letters, digits. The colour state carries over
// from one call to the next, so a bracket left open colours the next text too.
#include <cstring>

#include "door/terminal/door_info.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"

namespace {

bool IsOneOf(char ch, const char* set) { return ch != '\0' && std::strchr(set, ch) != nullptr; }

// The colour for a character that is not a blank; updates InBrackets.
int HighlightColourFor(char ch, int avoidColour) {
  int colour = static_cast<int>(DoorInfo.HighlightColor);
  bool classified = false;
  if (IsOneOf(ch, "{(<[")) {
    colour = 15;
    DoorInfo.InBrackets = 1;
    classified = true;
  } else if (IsOneOf(ch, "})>]")) {
    colour = 15;
    DoorInfo.InBrackets = 0;
    classified = true;
  } else if (IsOneOf(ch, ":!$*&+=")) {
    colour = 14;
    classified = true;
  } else if (ch >= 'A' && ch <= 'Z') {
    colour = avoidColour == 11 ? 14 : 11;
  } else if (ch >= 'a' && ch <= 'z') {
    colour = avoidColour == 10 ? 13 : 10;
  } else if (ch >= '0' && ch <= '9') {
    colour = avoidColour == 12 ? 9 : 12;
  }
  if (DoorInfo.InBrackets == 1 && !classified) colour = 13;
  return colour;
}

}  // namespace

void PrintHighlighted(const std::string& text, int avoidColour, int newline) {
  for (char ch : text) {
    if (ch != ' ') {
      DoorInfo.HighlightColor = HighlightColourFor(ch, avoidColour);
      if (DoorInfo.HighlightColor != DoorInfo.HighlightLast) {
        int colour = static_cast<int>(DoorInfo.HighlightColor);
        SetColor(DoorInfo.HighlightCode, colour);
        DoorInfo.HighlightColor = colour;
      }
    }
    DoorInfo.HighlightLast = DoorInfo.HighlightColor;
    const std::string one(1, ch);
    ShowLocal(one);
    if (DoorInfo.BaudRate != 1) {
      if (DoorInfo.GraphicsMode == 0) SendRemote(one);
      if (DoorInfo.GraphicsMode == 1) SendRemote(DoorInfo.HighlightCode + one);
    }
  }
  if (newline == 1) NewLines(1);
}
