// Text shown with a colour per class of character: brackets and their contents,
// punctuation, capitals, small letters, digits. The colour state carries over
// from one call to the next, so a bracket left open colours the next text too.
#include "door/terminal/highlight.h"

#include <cstring>

#include "door/terminal/door_info.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"
#include "door/terminal/send_remote.h"

namespace {

// The colour state that carries over between calls: the colour of the last
// character shown, and whether a bracket is open.
int highlightColour = 0, highlightLast = 0;
bool inBrackets = false;

bool IsOneOf(char ch, const char* set) { return ch != '\0' && std::strchr(set, ch) != nullptr; }

// The colour for a character that is not a blank; opens or closes a bracket.
int HighlightColourFor(char ch, int avoidColour) {
  int colour = highlightColour;
  bool classified = false;
  if (IsOneOf(ch, "{(<[")) {
    colour = 15;
    inBrackets = true;
    classified = true;
  } else if (IsOneOf(ch, "})>]")) {
    colour = 15;
    inBrackets = false;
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
  if (inBrackets && !classified) colour = 13;
  return colour;
}

}  // namespace

void PrintHighlighted(const std::string& text, int avoidColour, int newline) {
  for (char ch : text) {
    if (ch != ' ') {
      highlightColour = HighlightColourFor(ch, avoidColour);
      if (highlightColour != highlightLast) SetColor(DoorInfo.HighlightCode, highlightColour);
    }
    highlightLast = highlightColour;
    const std::string one(1, ch);
    ShowLocal(one);
    if (DoorInfo.BaudRate != 1) {
      if (DoorInfo.GraphicsMode == 0) SendRemote(one);
      if (DoorInfo.GraphicsMode == 1) SendRemote(DoorInfo.HighlightCode + one);
    }
  }
  if (newline == 1) NewLines(1);
}

void ResetHighlight() {
  highlightColour = highlightLast = 0;
  inBrackets = false;
}
