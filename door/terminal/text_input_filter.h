// What a caller types, byte by byte: printable ASCII and the CP437 letters and
// glyphs (80h-FFh) are text; Enter and Backspace (or DEL) edit; every other
// control byte is a control, and an Escape goes together with the whole
// sequence it starts (CSI, SS3, ESC and a final byte, and the strings OSC, DCS,
// SOS, PM and APC up to their BEL or ESC \). The filter looks only at the
// bytes, never at the time between them: a sequence typed slowly, or sent in
// pieces, is taken out as whole as one sent at once. An answer that goes into a
// file keeps the text only; every answer shows only its text on the screens,
// and the line input reads the caller's sequences as the filter parses them.
#pragma once

#include <cstdint>
#include <string>

enum class TextByte {
  Text,       // the byte is part of the answer
  Enter,      // ends the answer
  Backspace,  // erases the last character
  Control,    // a control byte of its own (also one that cut a sequence short)
  Dropped,    // part of a sequence: neither stored nor echoed
};

struct TextInputFilter {
  enum class State { Ground, Escape, Intermediate, Csi, Ss3, String, StringEscape };
  State state = State::Ground;
  int sequenceLength = 0;  // bytes taken into the sequence in progress
};

// What the byte means after those the filter has seen.
TextByte FilterTextByte(TextInputFilter& filter, uint8_t byte);
// The bytes that the filter takes as text, in order: what of a stored answer a
// screen may show.
std::string TextBytesOf(const std::string& bytes);
// Whether byte, typed after bytes, is text.
bool IsTextAfter(const std::string& bytes, uint8_t byte);
