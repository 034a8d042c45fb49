// The probe's bytes, and what a terminal's answer says.
#include "door/line/charset_probe.h"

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

// The rest of a sequence the probe saw begun: what of the bytes after it the
// line drops (the bytes are fed one by one after the head).
TEST(SequenceTail, DropsToTheSequencesEndAndKeepsWhatFollows) {
  struct Case {
    const char* what;
    std::string head, after, kept;
  };
  const Case cases[] = {
      {"nothing begun", "x7", "5;2Rk", "5;2Rk"},
      {"a report's rest", "\x1B[5", ";2Rk", "k"},
      {"a report ended in the head", "\x1B[5;2R", "7k", "7k"},
      {"digits without end, then Enter", "\x1B[", "123456789\rk", "\rk"},
      {"cut after the ESC", "\x1B", "[5;2Rk", "k"},
      {"an ESC and a key (Alt) is no report", "\x1B", "xk", "xk"},
      {"a CSI's other final ends it", "\x1B[1", "~k", "k"},
      {"an 8-bit byte ends it and counts", "\x1B[1", "\x84k", "\x84k"},
  };
  for (const Case& c : cases) {
    SequenceTail tail;
    for (char b : c.head) tail.Take(static_cast<uint8_t>(b));
    std::string kept;
    for (char b : c.after)
      if (!tail.Inside() || !tail.Take(static_cast<uint8_t>(b))) kept += b;
    EXPECT_EQ(kept, c.kept) << c.what;
  }
}

}  // namespace
