// A caller whose terminal speaks UTF-8: the door's CP437 bytes leave as the
// UTF-8 of their glyphs, and the caller's UTF-8 keys come back as CP437 bytes.
// Bytes below 80h are the same in both (text, CR LF, ESC and the ANSI sequences)
// and pass untouched either way, so only the upper half of code page 437 changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The UTF-8 of a CP437 byte into out (1 to 3 bytes); returns the count.
size_t Utf8FromCp437(uint8_t byte, uint8_t* out);

// What a byte starts in UTF-8: a lead byte (C2h-F4h) gives the count of
// continuation bytes (80h-BFh) to follow, its own bits of the glyph, and the
// least glyph a sequence of that length may hold (below it, an overlong form).
// False for ASCII and for bytes that start nothing (80h-C1h, F5h-FFh).
struct Utf8Lead {
  int left = 0;
  char32_t bits = 0;
  char32_t least = 0;
};
bool ReadUtf8Lead(uint8_t byte, Utf8Lead& lead);
// A whole sequence's glyph is one: not overlong, no surrogate, not past U+10FFFF.
bool Utf8WellFormed(char32_t glyph, char32_t least);

// Decodes the caller's keys a byte at a time. A glyph that code page 437 has
// gives its byte; one it lacks, an ill-formed sequence (a stray continuation,
// an overlong form, a surrogate, a cut sequence) gives nothing, and the byte
// that broke a sequence starts afresh, so no key appears that was not typed.
class Utf8Input {
 public:
  void Take(uint8_t byte, std::string& data);

 private:
  void Start(uint8_t byte, std::string& data);

  char32_t glyph_ = 0;
  int left_ = 0;         // continuation bytes still to come
  char32_t least_ = 0;   // the smallest glyph the sequence's length may hold
};
