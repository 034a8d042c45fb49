// The chain of a line's filters, in the order the bytes meet them.
#include "door/line/line_filters.h"

std::string LineFilters::Offer() { return options_.telnet ? telnet_.Offer() : std::string(); }

// Both decoders start afresh, so a sequence begun under the old setting cannot join with bytes
// read under the new one.
void LineFilters::SetUtf8(bool on) {
  options_.utf8 = on;
  utf8_ = Utf8Input{};
  letters_ = Utf8LetterInput{};
}

std::string LineFilters::SetBinary(bool on, std::string& released) {
  // A repeated call leaves released and the decoders untouched and negotiates nothing.
  if (on == binary_) return std::string();
  // This must come before the reset below, which would lose a lead byte still waiting for its
  // letter.
  letters_.Release(released);
  utf8_ = Utf8Input{};
  letters_ = Utf8LetterInput{};
  binary_ = on;
  if (!options_.telnet) return std::string();
  return on ? telnet_.BeginBinary() : telnet_.EndBinary();
}

size_t LineFilters::Convert(uint8_t byte, uint8_t* out) const {
  uint8_t glyph[3];
  const size_t length =
      options_.utf8 && !binary_ ? Utf8FromCp437(byte, glyph) : (glyph[0] = byte, 1);
  if (!options_.telnet) {
    for (size_t i = 0; i < length; ++i) out[i] = glyph[i];
    return length;
  }
  // UTF-8 never holds 0xFF, so at most one byte of a glyph is doubled.
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) count += TelnetEscape(glyph[i], out + count);
  return count;
}

void LineFilters::Input(const uint8_t* bytes, size_t size, std::string& data,
                        std::string& replies) {
  const size_t before = data.size();
  Decode(bytes, size, data, replies);
  if (binary_ || !tail_.Inside()) return;
  // Compacts in place: kept never passes at, so no unread byte is overwritten, and keys already in
  // data before this call stay. With before 2 and four new bytes, the first two of them the
  // tail's, bytes 4 and 5 move to 2 and 3 and the size becomes 4.
  size_t kept = before;
  for (size_t at = before; at < data.size(); ++at)
    if (!tail_.Inside() || !tail_.Take(static_cast<uint8_t>(data[at]))) data[kept++] = data[at];
  data.resize(kept);
}

void LineFilters::Decode(const uint8_t* bytes, size_t size, std::string& data,
                         std::string& replies) {
  // The telnet filter takes one byte at a time into keys_, so the last read's keys must be gone
  // first.
  keys_.clear();
  if (options_.telnet) {
    for (size_t i = 0; i < size; ++i) telnet_.Take(bytes[i], keys_, replies);
  } else {
    keys_.assign(reinterpret_cast<const char*>(bytes), size);
  }
  if (binary_) {
    data += keys_;
  } else if (options_.utf8) {
    for (char key : keys_) utf8_.Take(static_cast<uint8_t>(key), data);
  } else {
    for (char key : keys_) letters_.Take(static_cast<uint8_t>(key), data);
  }
}
