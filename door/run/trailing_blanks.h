// Texts of the drop files and settings with their trailing blanks removed.
#pragma once

#include <string>

// text without the blanks at its end.
inline std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
