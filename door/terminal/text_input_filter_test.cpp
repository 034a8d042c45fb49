// The text filter, byte by byte: what a caller's bytes leave of an answer.
#include "door/terminal/text_input_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The answer the bytes make, with each Enter written as '|' and each Backspace
// as '<', so the editing keys show where they come.
std::string Filtered(const std::string& bytes) {
  TextInputFilter filter;
  std::string out;
  for (char c : bytes) {
    switch (FilterTextByte(filter, static_cast<uint8_t>(c))) {
      case TextByte::Text:
        out += c;
        break;
      case TextByte::Enter:
        out += '|';
        break;
      case TextByte::Backspace:
        out += '<';
        break;
      case TextByte::Control:
      case TextByte::Dropped:
        break;
    }
  }
  return out;
}

TEST(TextInputFilterTest, ControlBytesAndWholeSequencesAreDropped) {
  const struct {
    const char* what;
    std::string bytes;
    std::string left;
  } cases[] = {
      {"plain text", "Hello, World 123!", "Hello, World 123!"},
      {"CP437 letters and glyphs stay", "Caf\x82 \xdb\xb0\xff", "Caf\x82 \xdb\xb0\xff"},
      {"Enter, Backspace and DEL edit", "ab\bc\x7f\r", "ab<c<|"},
      {"NUL, BEL, form feed, shift-out, bare LF", std::string("a\0b\x07" "c\x0c\x0e" "d\ne", 11),
       "abcde"},
      {"window title (OSC ... BEL)", "x\x1b]0;TITLE\x07y", "xy"},
      {"OSC ended by ST", "x\x1b]2;owned\x1b\\y", "xy"},
      {"DCS, SOS, PM, APC strings", "a\x1bPq#0\x1b\\b\x1bXs\x1b\\c\x1b^p\x1b\\d\x1b_a\x1b\\e",
       "abcde"},
      {"clear screen", "a\x1b[2Jb", "ab"},
      {"CSI with parameters and intermediates", "a\x1b[1;5 qb\x1b[?1049hc", "abc"},
      {"cursor and function keys", "a\x1b[A\x1bOP\x1b[21~b", "ab"},
      {"ESC and one final byte (Alt-x, RIS)", "a\x1b" "xb\x1b" "cd", "abd"},
      {"ESC with intermediates (charset switch)", "a\x1b(0b\x1b#8c", "abc"},
      {"Enter after a lone Escape still ends", "ab\x1b\r", "ab|"},
      {"Backspace inside a sequence cancels it and erases", "ab\x1b[1\b", "ab<"},
      {"Enter inside a title string ends the answer", "a\x1b]0;never ended\rb", "a|b"},
      {"CAN abandons a sequence", "a\x1b[12\x18" "b", "ab"},
      {"a new ESC inside CSI starts again", "a\x1b[1\x1b[2Jb", "ab"},
      {"8-bit byte after ESC is text", "a\x1b\x82", "a\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(Filtered(c.bytes), c.left) << c.what;
}

// The line input reads a sequence through the filter and gives back the byte
// that ends it unless it was the sequence's own: a control byte inside counts as
// itself (Control, Enter, Backspace), a final or a string's BEL is Dropped.
TEST(TextInputFilterTest, AControlInsideASequenceCountsAsItself) {
  const struct {
    const char* what;
    std::string before;
    uint8_t byte;
    TextByte verdict;
  } cases[] = {
      {"BEL on its own", "a", 0x07, TextByte::Control},
      {"NUL after ESC", "\x1b", 0x00, TextByte::Control},
      {"SO inside CSI", "\x1b[1", 0x0E, TextByte::Control},
      {"Enter after ESC", "\x1b", 0x0D, TextByte::Enter},
      {"Backspace inside SS3", "\x1bO", 0x08, TextByte::Backspace},
      {"CSI's final", "\x1b[2", 'J', TextByte::Dropped},
      {"BEL ending a title", "\x1b]0;X", 0x07, TextByte::Dropped},
      {"CAN abandoning a sequence", "\x1b[", 0x18, TextByte::Dropped},
      {"a letter inside a title", "\x1b]0;", 'X', TextByte::Dropped},
  };
  for (const auto& c : cases) {
    TextInputFilter filter;
    for (char b : c.before) FilterTextByte(filter, static_cast<uint8_t>(b));
    EXPECT_EQ(FilterTextByte(filter, c.byte), c.verdict) << c.what;
    EXPECT_EQ(IsTextAfter(c.before, c.byte), c.verdict == TextByte::Text) << c.what;
  }
  EXPECT_EQ(TextBytesOf("a\x1b]0;X\x07" "b\x0e\x1b[2Jc\x82\x01"), "abc\x82");
}

// A string that never ends is given up after a bound, so what follows it is
// the caller's text again; nothing of the string itself is kept.
TEST(TextInputFilterTest, AnEndlessSequenceIsGivenUp) {
  std::string bytes = "\x1b]" + std::string(1000, 'A') + "tail";
  std::string left = Filtered(bytes);
  EXPECT_LT(left.size(), 1000u - 200u);
  EXPECT_EQ(left.substr(left.size() - 4), "tail");
  left = Filtered("\x1b[" + std::string(1000, '1') + "mok");
  EXPECT_LT(left.size(), 1000u - 200u);
  EXPECT_EQ(left.substr(left.size() - 3), "mok");
}

}  // namespace
