// The probe's bytes, and what a terminal's answer says.
#include "door/serial/charset_probe.h"

#include <gtest/gtest.h>

namespace {

TEST(CharsetProbe, AsksFromColumnOneWithTheGlyphAsUtf8AndErasesWithBlanks) {
  EXPECT_EQ(CharsetProbe(), "\r\xC3\xA4\x1B[6n");
  EXPECT_EQ(CharsetProbeErase(), "\r      \r");
}

TEST(CharsetProbe, TheAnswerIsTheColumnOfTheFirstWholeCursorReport) {
  struct Case {
    const char* received;
    CharsetAnswer answer;
  };
  const Case cases[] = {
      {"", CharsetAnswer::Waiting},
      {"\x1B[5;2R", CharsetAnswer::Utf8},
      {"\x1B[5;3R", CharsetAnswer::EightBit},
      {"\x1B[25;4R", CharsetAnswer::EightBit},  // a 3-byte glyph on an 8-bit terminal
      {"\x1B[5;1R", CharsetAnswer::Unclear},    // nothing was drawn
      {"\x1B[5;0R", CharsetAnswer::Unclear},
      {"\x1B[?5;2R", CharsetAnswer::Utf8},      // the DEC form
      {"\x1B[00005;00002R", CharsetAnswer::Utf8},
      // Cut anywhere: the rest is still to come.
      {"\x1B", CharsetAnswer::Waiting},
      {"\x1B[", CharsetAnswer::Waiting},
      {"\x1B[5", CharsetAnswer::Waiting},
      {"\x1B[5;", CharsetAnswer::Waiting},
      {"\x1B[5;2", CharsetAnswer::Waiting},
      // Keys typed before it, and sequences that are no report, are passed over.
      {"7\r\x1B[5;2R", CharsetAnswer::Utf8},
      {"\x1B[A\x1B[1;5A\x1B[5;3R", CharsetAnswer::EightBit},
      {"\x1B\x1B[5;2R", CharsetAnswer::Utf8},  // a lone Escape first
      {"\x1BOP\x1B[5;2R", CharsetAnswer::Utf8},
      {"\x1B[5;2R\x1B[5;3R", CharsetAnswer::Utf8},  // the first one counts
      // Not reports: no row, no column, another final byte, numbers too long.
      {"\x1B[;2R", CharsetAnswer::Waiting},
      {"\x1B[5;R", CharsetAnswer::Waiting},
      {"\x1B[5R", CharsetAnswer::Waiting},
      {"\x1B[5;2~", CharsetAnswer::Waiting},
      {"\x1B[5;2r", CharsetAnswer::Waiting},
      {"\x1B[1234567;2R", CharsetAnswer::Waiting},
      {"\x1B[5;1234567R", CharsetAnswer::Waiting},
      {"5;2R", CharsetAnswer::Waiting},
      {"[5;2R", CharsetAnswer::Waiting},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadCharsetAnswer(c.received), c.answer) << testing::PrintToString(std::string(c.received));
}

}  // namespace
