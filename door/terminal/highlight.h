// Text in a colour per class of character.
#pragma once

#include <string>

// Shows text with a colour per class of character (brackets, punctuation,
// capitals, small letters, digits), avoiding avoidColour where it can.
void PrintHighlighted(const std::string& text, int avoidColour, int newline);
// A new run, and tests: no colour shown yet, no bracket open.
void ResetHighlight();
