// CP437 to UTF-8 and back for a caller on a UTF-8 terminal.
#include "door/line/utf8_filter.h"

#include "door/line/cp437.h"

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

bool ReadUtf8Lead(uint8_t byte, Utf8Lead& lead) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    lead = {1, static_cast<char32_t>(byte & 0x1F), 0x80};
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    lead = {2, static_cast<char32_t>(byte & 0x0F), 0x800};
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    lead = {3, static_cast<char32_t>(byte & 0x07), 0x10000};
  } else {
    return false;
  }
  return true;
}

bool Utf8WellFormed(char32_t glyph, char32_t least) {
  return glyph >= least && glyph <= 0x10FFFF && !(glyph >= 0xD800 && glyph <= 0xDFFF);
}

void Utf8Input::Start(uint8_t byte, std::string& data) {
  Utf8Lead lead;
  if (byte < 0x80) {
    data += static_cast<char>(byte);
  } else if (ReadUtf8Lead(byte, lead)) {
    glyph_ = lead.bits, left_ = lead.left, least_ = lead.least;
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
  if (!Utf8WellFormed(glyph_, least_)) return;
  // Only the upper half: a glyph of a control byte (the smiling face) typed
  // at a UTF-8 terminal must not act as the control byte.
  const int cp437 = UnicodeToCp437(glyph_);
  if (cp437 >= 0x80) data += static_cast<char>(cp437);
}
