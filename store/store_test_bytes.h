// Test helper: the bytes an ANSI caller receives for the store's screen steps,
// written from what the screens must look like (a cleared screen, line ends,
// a text in its colour, centred from column 1, a prompt and its echo).
#pragma once

#include <string>

#include "door/terminal/ansi_colors.h"




namespace store_bytes {

inline std::string Colour(int colour) { return AnsiColorSequence(colour); }
inline std::string Cls() { return "\x1b[2J\x1b[H"; }
inline std::string Nl(int count = 1) {
  std::string ends;
  for (int n = 0; n < count; ++n) ends += "\r\n";
  return ends;
}
inline std::string Line(const std::string& text, int colour, bool newline = true) {
  return Colour(colour) + text + (newline ? Nl() : "");
}
// Centred on 80 columns from column 1: the blanks that bring it to its column.
inline std::string Centred(const std::string& text, int colour, bool newline = true) {
  size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  std::string trimmed = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  int column = static_cast<int>((80 - trimmed.size()) / 2);
  return Colour(colour) + std::string(column > 1 ? column - 1 : 0, ' ') + trimmed +
         (newline ? Nl() : "");
}
// A prompt, the echo colour, and what the caller typed up to Enter.
inline std::string Prompt(const std::string& text, int colour, const std::string& typed) {
  return Colour(colour) + text + Colour(11) + Colour(11) + typed + Nl();
}

}  // namespace store_bytes
