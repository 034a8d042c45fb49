// CenterText's indent is spent by the PrintLine that follows it, so the two
// go together here and a door program never leaves one behind.
#include "door/terminal/print_centred.h"

#include "door/terminal/output.h"

void PrintCentred(const std::string& text, int colour, int newline) {
  std::string centred = text;
  CenterText(centred);
  PrintLine(centred, 0, newline, colour);
}
