// FormatClock: hour and minute of a 12-hour clock as unpadded digits.
#include "door/terminal/kit_utilities.h"

void FormatClock(int& hour, int& minute, std::string& out) {
  if (hour > 12) hour -= 12;
  out = std::to_string(hour) + ":" + std::to_string(minute);
}
