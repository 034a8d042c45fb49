// DOS character output through a translation table on the local screen.
#pragma once

#include <cstdint>
#include <string>

// Shows the character translated through table on the local screen as DOS
// would (tab, backspace, form feed; 0 and FFh hidden), never onto row 25;
// row and column are where the cursor is then.
void ShowTranslatedChar(std::string& character, const std::string& table, int16_t& row,
                        int16_t& column);
