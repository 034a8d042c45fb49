// Code page 437 and Unicode: the glyph of every byte, and the byte of a glyph
// typed at a Unicode terminal.
#pragma once

#include <cstdint>

char32_t Cp437ToUnicode(uint8_t byte);
// The CP437 byte that shows this glyph, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t glyph);
// True when a byte of the upper half (80h-FFh) shows a glyph from first to last.
bool Cp437UpperGlyphBetween(char32_t first, char32_t last);
