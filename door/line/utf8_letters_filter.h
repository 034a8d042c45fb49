// A CP437 line behind a BBS that converts only what the door sends: a caller
// on a UTF-8 terminal sees the door's CP437 right, but his keys come through
// as he typed them, so an "é" arrives as C3h A9h. On such a line a well-formed
// UTF-8 sequence of a letter or glyph of CP437's upper half is taken as that
// one byte; a CP437 caller never types those pairs as what they are in CP437
// (├⌐ for é). Every other byte keeps its CP437 reading, byte for byte: ASCII,
// a lone continuation, an overlong form, a surrogate, a glyph CP437 lacks or
// has only as a control byte's, and a lead byte that nothing completes.
#pragma once

#include <cstdint>
#include <string>

class Utf8LetterInput {
 public:
  // Takes one byte: into data go the bytes that are settled. A lead byte, and
  // the continuations after it, are held while they can still become a letter.
  void Take(uint8_t byte, std::string& data);
  bool Holding() const { return !held_.empty(); }
  // Gives up what is held as the CP437 bytes they are: nothing completed them
  // in time (a CP437 caller's "├" typed alone).
  void Release(std::string& data);

 private:
  bool MayBecomeLetter() const;

  std::string held_;     // the sequence's bytes so far
  char32_t glyph_ = 0;   // its bits so far
  int left_ = 0;         // continuation bytes still to come
  char32_t least_ = 0;   // the smallest glyph the sequence's length may hold
};
