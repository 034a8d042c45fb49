// CP437 to UTF-8 and back for a caller on a UTF-8 terminal.
#include "door/serial/utf8_filter.h"

#include "door/serial/cp437.h"

size_t Utf8FromCp437(uint8_t byte, uint8_t* out) {
  if (byte < 0x80) {
    out[0] = byte;
    return 1;
  }
  const char32_t glyph = Cp437ToUnicode(byte);  // the upper half is all below U+10000
  if (glyph < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (glyph >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (glyph & 0x3F));
    return 2;
  }
  out[0] = static_cast<uint8_t>(0xE0 | (glyph >> 12));
  out[1] = static_cast<uint8_t>(0x80 | ((glyph >> 6) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (glyph & 0x3F));
  return 3;
}

void Utf8Input::Start(uint8_t byte, std::string& data) {
  if (byte < 0x80) {
    data += static_cast<char>(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    glyph_ = byte & 0x1F, left_ = 1, least_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    glyph_ = byte & 0x0F, left_ = 2, least_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    glyph_ = byte & 0x07, left_ = 3, least_ = 0x10000;
  }
  // C0, C1, F5-FF and a continuation with nothing before it: dropped
}

void Utf8Input::Take(uint8_t byte, std::string& data) {
  if (left_ == 0) {
    Start(byte, data);
    return;
  }
  if ((byte & 0xC0) != 0x80) {  // the sequence broke off: this byte is a new start
    left_ = 0;
    Start(byte, data);
    return;
  }
  glyph_ = (glyph_ << 6) | (byte & 0x3F);
  if (--left_ > 0) return;
  const bool wellFormed = glyph_ >= least_ && glyph_ <= 0x10FFFF &&
                          !(glyph_ >= 0xD800 && glyph_ <= 0xDFFF);
  if (!wellFormed) return;
  // Only the upper half: a glyph of a control byte (the smiling face) typed
  // at a UTF-8 terminal must not act as the control byte.
  const int cp437 = UnicodeToCp437(glyph_);
  if (cp437 >= 0x80) data += static_cast<char>(cp437);
}
