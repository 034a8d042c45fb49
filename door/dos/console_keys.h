// The PC's form of the keys a terminal gives: characters to CP437 bytes, ESC
// followed by a letter or digit to the Alt key's scan code.
#pragma once

#include <string>

constexpr int ScanF1 = 59;

std::string ExtendedKey(int scanCode);  // "\0" + scan code
// A typed character as the PC keyboard gives it; "" when CP437 has no such byte.
std::string PcKeyForCharacter(char32_t character);
// Alt and a letter or digit; "" for any other character.
std::string PcKeyForAlt(char32_t character);
