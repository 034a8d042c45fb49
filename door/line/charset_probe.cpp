// The probe's bytes and the reading of the terminal's answer.
#include "door/line/charset_probe.h"

#include <cstdint>

#include "door/line/utf8_filter.h"

namespace {

constexpr uint8_t kProbeGlyph = 0x84;  // ä
constexpr char kEscape = '\x1B';
// What the probe can have drawn: the glyph's two bytes, then ESC (as a glyph)
// and "[6n" on a terminal that shows the request.
constexpr size_t kProbeWidest = 6;
// A report's numbers have no more digits than this; a longer run is no report.
constexpr size_t kMostDigits = 5;

// The number of digits at received[at]; its value in value.
size_t ReadNumber(const std::string& received, size_t at, int& value) {
  size_t length = 0;
  value = 0;
  while (at + length < received.size() && length <= kMostDigits) {
    const char c = received[at + length];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    ++length;
  }
  return length;
}

enum class Report { NotOne, Cut, Whole };

// Reads ESC [ row ; column R (a DEC terminal may put "?" after the "[") at
// received[at], which holds ESC.
Report ReadReport(const std::string& received, size_t at, int& column) {
  size_t next = at + 1;
  const auto cut = [&] { return next >= received.size(); };
  if (cut()) return Report::Cut;
  if (received[next++] != '[') return Report::NotOne;
  if (cut()) return Report::Cut;
  if (received[next] == '?') ++next;
  int row = 0;
  const size_t rowDigits = ReadNumber(received, next, row);
  next += rowDigits;
  if (cut()) return rowDigits > kMostDigits ? Report::NotOne : Report::Cut;
  if (rowDigits == 0 || rowDigits > kMostDigits || received[next++] != ';') return Report::NotOne;
  const size_t columnDigits = ReadNumber(received, next, column);
  next += columnDigits;
  if (cut()) return columnDigits > kMostDigits ? Report::NotOne : Report::Cut;
  if (columnDigits == 0 || columnDigits > kMostDigits || received[next] != 'R') return Report::NotOne;
  return Report::Whole;
}

}  // namespace

std::string CharsetProbe() {
  uint8_t glyph[3];
  const size_t length = Utf8FromCp437(kProbeGlyph, glyph);
  std::string probe = "\r";
  probe.append(reinterpret_cast<const char*>(glyph), length);
  return probe.append("\x1B[6n");
}

std::string CharsetProbeErase() { return std::string("\r").append(kProbeWidest, ' ').append("\r"); }

CharsetAnswer ReadCharsetAnswer(const std::string& received) {
  for (size_t at = received.find(kEscape); at != std::string::npos;
       at = received.find(kEscape, at + 1)) {
    int column = 0;
    switch (ReadReport(received, at, column)) {
      case Report::Cut:
        return CharsetAnswer::Waiting;
      case Report::NotOne:
        continue;
      case Report::Whole:
        if (column == 2) return CharsetAnswer::Utf8;
        return column > 2 ? CharsetAnswer::EightBit : CharsetAnswer::Unclear;
    }
  }
  return CharsetAnswer::Waiting;
}

// ECMA-48's form: after ESC [ come parameter bytes (30h-3Fh) and intermediates
// (20h-2Fh), then one final byte (40h-7Eh); any other byte is none of it and
// counts as itself. ESC and another byte is a key the terminal sent (Alt).
bool SequenceTail::Take(uint8_t byte) {
  switch (state_) {
    case State::Ground:
      if (byte != static_cast<uint8_t>(kEscape)) return false;
      state_ = State::Escape;
      return true;
    case State::Escape:
      if (byte == static_cast<uint8_t>(kEscape)) return true;
      state_ = byte == '[' ? State::Csi : State::Ground;
      return state_ == State::Csi;
    case State::Csi:
      if (byte >= 0x20 && byte <= 0x3F) return true;
      state_ = State::Ground;
      return byte >= 0x40 && byte <= 0x7E;
  }
  return false;
}
