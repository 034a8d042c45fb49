// Key translation that does not depend on the terminal library: the typed
// character to its CP437 byte, and the scan codes of the Alt keys, which the PC
// numbers by the key's place on the keyboard (Q W E R T Y ... from 16).
#include "door/dos/console_keys.h"

#include "door/line/cp437.h"

namespace {

// Scan codes of Alt-A .. Alt-Z.
constexpr unsigned char AltLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23,  // A B C D E F G H I
    36, 37, 38, 50, 49, 24, 25, 16, 19,  // J K L M N O P Q R
    31, 20, 22, 47, 17, 45, 21, 44,      // S T U V W X Y Z
};
constexpr int AltDigitOneScan = 120;  // Alt-1 .. Alt-9 are 120..128, Alt-0 129

}  // namespace

std::string ExtendedKey(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

std::string PcKeyForCharacter(char32_t character) {
  if (character == '\n') return "\r";   // Enter on a terminal that sends LF
  if (character == 0x7F) return "\b";   // the Backspace key of most terminals
  if (character < 0x80) return std::string(1, static_cast<char>(character));
  int byte = UnicodeToCp437(character);
  if (byte < 0) return "";
  return std::string(1, static_cast<char>(byte));
}

std::string PcKeyForAlt(char32_t character) {
  if (character >= 'a' && character <= 'z') return ExtendedKey(AltLetterScan[character - 'a']);
  if (character >= 'A' && character <= 'Z') return ExtendedKey(AltLetterScan[character - 'A']);
  if (character >= '1' && character <= '9') return ExtendedKey(AltDigitOneScan + character - '1');
  if (character == '0') return ExtendedKey(AltDigitOneScan + 9);
  return "";
}
