// A line centred on the 80 columns in one call, for door programs: the text
// without its outer blanks, padded from the cursor column to the middle.
#pragma once

#include <string>

// Shows text centred in colour; newline 1 ends the line, 0 leaves the cursor
// after the text.
void PrintCentred(const std::string& text, int colour, int newline = 1);
