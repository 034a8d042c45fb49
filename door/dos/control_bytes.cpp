// The two forms of outside text with its control bytes made harmless: blanked
// in a field, shown in caret notation in a message.
#include "door/dos/control_bytes.h"

namespace {

constexpr unsigned char Del = 0x7F;
// The caret letter of a control byte: 40h added below 20h (ESC 1Bh is '['),
// and DEL's '?' (7Fh with 40h taken away).
constexpr unsigned char CaretBit = 0x40;

}  // namespace

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == Del; }

void BlankControlBytes(std::string& text) {
  for (char& c : text)
    if (IsControlByte(static_cast<unsigned char>(c))) c = ' ';
}

std::string VisibleControlBytes(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsControlByte(byte)) {
      shown += c;
      continue;
    }
    shown += '^';
    shown += static_cast<char>(byte ^ CaretBit);
  }
  return shown;
}
