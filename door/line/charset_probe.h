// Asking the caller's terminal which character set it draws. The line sends a
// CR, one CP437 glyph as its UTF-8 bytes and a cursor-position request; the
// terminal's report (ESC [ row ; column R) says how far the glyph moved the
// cursor from column 1: one column on a terminal that decodes UTF-8 (it drew
// one glyph), two on an 8-bit one (it drew each byte). The glyph is ä: both of
// its UTF-8 bytes are printable in CP437 and in Latin-1, so no 8-bit terminal
// swallows one as a control and moves one column, and it is one column wide in
// every UTF-8 terminal (not of the East Asian ambiguous width, as the box lines
// are). A terminal that does not answer cannot be told apart: the line's other
// settings decide then.
#pragma once

#include <cstdint>
#include <string>

enum class CharsetAnswer {
  Waiting,    // no whole report yet
  Utf8,       // the glyph moved the cursor one column
  EightBit,   // two columns or more: CP437 (or another 8-bit set)
  Unclear,    // a report that says neither (the cursor did not move)
};

// The bytes that ask.
std::string CharsetProbe();
// The bytes that take away what the probe drew: the glyph's one or two
// columns, or, on a terminal that knows no ANSI, the request shown as text.
std::string CharsetProbeErase();
// The caller's bytes since the probe, looked at for a sequence in progress
// (ESC, or ESC [ with its parameters, up to the final byte). An answer cut
// short by the wait, or longer than the probe keeps, is still being sent when
// the probe ends: the line drops the rest of it, however long, so that no byte
// of an answer ever counts as a key.
class SequenceTail {
 public:
  // Feeds one byte; true when it belongs to a sequence (to be dropped).
  bool Take(uint8_t byte);
  // A sequence has begun and not ended.
  bool Inside() const { return state_ != State::Ground; }

 private:
  enum class State { Ground, Escape, Csi };
  State state_ = State::Ground;
};

// What the caller's bytes since the probe say. The first whole cursor report
// counts wherever it stands; keys typed before it and sequences that are no
// report (a cursor key) are passed over.
CharsetAnswer ReadCharsetAnswer(const std::string& received);
