// UTF-8 letters on a CP437 line, every other byte as it came.
#include "door/line/utf8_letters_filter.h"

#include "door/line/cp437.h"
#include "door/line/utf8_filter.h"

// The glyphs the sequence can still end in are those whose leading bits are
// the ones taken so far. Most lead bytes (a box glyph such as ═ or ╨) start
// nothing CP437 has, so they are given up at once instead of waiting.
bool Utf8LetterInput::MayBecomeLetter() const {
  const int shift = 6 * left_;
  const char32_t first = glyph_ << shift;
  const char32_t last = first | ((char32_t{1} << shift) - 1);
  return last >= least_ && Cp437UpperGlyphBetween(first < least_ ? least_ : first, last);
}

void Utf8LetterInput::Release(std::string& data) {
  data += held_;
  held_.clear();
  left_ = 0;
}

void Utf8LetterInput::Take(uint8_t byte, std::string& data) {
  if (Holding()) {
    if ((byte & 0xC0) == 0x80) {
      held_ += static_cast<char>(byte);
      glyph_ = (glyph_ << 6) | (byte & 0x3F);
      if (--left_ > 0) {
        if (!MayBecomeLetter()) Release(data);
        return;
      }
      const int cp437 = Utf8WellFormed(glyph_, least_) ? UnicodeToCp437(glyph_) : -1;
      // Only the upper half: a control byte's glyph (☺, ⌂) stays the bytes it came as.
      if (cp437 < 0x80) {
        Release(data);
        return;
      }
      data += static_cast<char>(cp437);
      held_.clear();
      return;
    }
    Release(data);  // the sequence broke off: this byte is looked at afresh
  }
  Utf8Lead lead;
  if (!ReadUtf8Lead(byte, lead)) {
    data += static_cast<char>(byte);
    return;
  }
  held_ = static_cast<char>(byte);
  glyph_ = lead.bits, left_ = lead.left, least_ = lead.least;
  if (!MayBecomeLetter()) Release(data);
}
