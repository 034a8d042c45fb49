// Centring: CenterText sets Indent, and the next PrintLine pads from the cursor
// column up to it.
#include <cmath>

#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"

void CenterText(std::string& text) {
  TrimBoth(text);
  DoorInfo.Indent = std::floor((80.0 - static_cast<double>(text.size())) / 2);
}

void IndentRemaining(int& result) {
  result = static_cast<int>(DoorInfo.Indent) - VideoCursorColumn();
  if (result < 0) result = 0;
}
