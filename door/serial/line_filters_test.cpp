// The line filters on their own: telnet commands cut at every byte, the
// negotiation's answers, UTF-8 both ways, and the settings after a line.
#include <gtest/gtest.h>

#include <string>

#include "door/serial/line_filters_feed.h"
#include "door/serial/line_setting.h"

namespace {

std::string Out(const LineOptions& options, const std::string& text) {
  LineFilters filters(options);
  std::string out;
  for (char c : text) {
    uint8_t bytes[LineFilters::kMaxOutput];
    const size_t n = filters.Output(static_cast<uint8_t>(c), bytes);
    out.append(reinterpret_cast<const char*>(bytes), n);
  }
  return out;
}

const LineOptions kTelnet{.telnet = true};
const LineOptions kUtf8{.utf8 = true};
const LineOptions kBoth{.telnet = true, .utf8 = true};

TEST(TelnetInput, CommandsNeverBecomeKeysWhereverTheReadsCut) {
  struct Case {
    const char* what;
    std::string input, keys, replies;
  };
  const Case cases[] = {
      {"plain keys", "12\r", "12\r", ""},
      {"IAC IAC is one 0xFF", "a\xFF\xFF" "b", "a\xFF" "b", ""},
      {"NAWS reported at connect (its 0x37 is no menu item)",
       std::string("\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x37\xFF\xF0" "1", 13), "1",
       "\xFF\xFE\x1F"},
      {"TTYPE offered, its answer", std::string("\xFF\xFB\x18\xFF\xFA\x18\x00XTERM\xFF\xF0q", 15),
       "q", "\xFF\xFE\x18"},
      {"a 0xFF doubled inside a sub-negotiation", "\xFF\xFA\x1F\xFF\xFF\x01\xFF\xF0z", "z", ""},
      {"NOP, GA, AYT, BRK dropped", "\xFF\xF1" "a\xFF\xF9" "b\xFF\xF6\xFF\xF3", "ab", ""},
      {"an unknown DO refused", "\xFF\xFD\x05x", "x", "\xFF\xFC\x05"},
      {"DO ECHO and SGA accepted once", "\xFF\xFD\x01\xFF\xFD\x01\xFF\xFD\x03", "",
       "\xFF\xFB\x01\xFF\xFB\x03"},
      {"WILL SGA and BINARY accepted", std::string("\xFF\xFB\x03\xFF\xFB\x00", 6), "", std::string("\xFF\xFD\x03\xFF\xFD\x00", 6)},
      {"a refusal is said once however often asked", "\xFF\xFB\x1F\xFF\xFB\x1F\xFF\xFD\x05\xFF\xFD\x05",
       "", "\xFF\xFE\x1F\xFF\xFC\x05"},
      {"WONT and DONT of what is off need no answer", "\xFF\xFC\x01\xFF\xFE\x05", "", ""},
      {"a sub-negotiation never closed ends at the next command",
       std::string("\xFF\xFA\x18\x00junk\xFF\xFD\x05k", 12), "k", "\xFF\xFC\x05"},
      {"CR NUL and CR LF stay for the input to read", std::string("\r\0\r\n", 4),
       std::string("\r\0\r\n", 4), ""},
  };
  for (const Case& c : cases)
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(100)}) {
      const FilteredInput got = FeedLineFilters(kTelnet, c.input, piece);
      EXPECT_EQ(got.keys, c.keys) << c.what << ", read " << piece << " at a time";
      EXPECT_EQ(got.replies, c.replies) << c.what << ", read " << piece << " at a time";
    }
}

TEST(TelnetInput, AnEndlessSubNegotiationSwallowsOnlyItself) {
  LineFilters filters(kTelnet);
  std::string keys, replies;
  const std::string open = "\xFF\xFA\x18";
  filters.Input(reinterpret_cast<const uint8_t*>(open.data()), open.size(), keys, replies);
  const std::string body(1 << 20, 'A');
  filters.Input(reinterpret_cast<const uint8_t*>(body.data()), body.size(), keys, replies);
  EXPECT_EQ(keys, "");
  const std::string close = "\xFF\xF0" "3";
  filters.Input(reinterpret_cast<const uint8_t*>(close.data()), close.size(), keys, replies);
  EXPECT_EQ(keys, "3");
  EXPECT_EQ(replies, "");
}

TEST(TelnetInput, TheOfferIsWillEchoAndSgaAndTheirAnswersAreNotAnsweredAgain) {
  LineFilters filters(kTelnet);
  EXPECT_EQ(filters.Offer(), "\xFF\xFB\x01\xFF\xFB\x03");
  std::string keys, replies;
  const std::string answers = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFE\x01";  // DO, DO, then DONT ECHO
  filters.Input(reinterpret_cast<const uint8_t*>(answers.data()), answers.size(), keys, replies);
  EXPECT_EQ(replies, "\xFF\xFC\x01");  // only the change: WONT ECHO
  EXPECT_EQ(LineFilters(kUtf8).Offer(), "");
}

TEST(LineOutput, CarriesCp437AsTheSettingsAsk) {
  struct Case {
    LineOptions options;
    std::string text, carried;
  };
  const std::string ansi = "\x1B[1;33mHi\r\n\x1B[2J\x1B[H";
  const Case cases[] = {
      {LineOptions{}, ansi + "\xDB\xFF", ansi + "\xDB\xFF"},
      {kTelnet, ansi + "\xDB\xFF\xFF", ansi + "\xDB\xFF\xFF\xFF\xFF"},
      {kUtf8, ansi, ansi},
      // full block, upper half, double rule corner, light shade, e acute, pi, no-break space
      {kUtf8, "\xDB\xDF\xC9\xB0\x82\xE3\xFF",
       "\xE2\x96\x88\xE2\x96\x80\xE2\x95\x94\xE2\x96\x91\xC3\xA9\xCF\x80\xC2\xA0"},
      {kBoth, "\xFF" "a", "\xC2\xA0" "a"},
      // control bytes stay controls: a bell rings, it is not the bell's glyph
      {kUtf8, std::string("\x07\x08\x0C\x7F\0", 5), std::string("\x07\x08\x0C\x7F\0", 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(Out(c.options, c.text), c.carried);
}

TEST(Utf8Input, KeysComeBackAsCp437AndIllFormedBytesAsNothing) {
  struct Case {
    const char* what;
    std::string input, keys;
  };
  const Case cases[] = {
      {"ASCII and ESC sequences", "ab\x1B[A\r", "ab\x1B[A\r"},
      {"e acute, full block, pi", "\xC3\xA9\xE2\x96\x88\xCF\x80", "\x82\xDB\xE3"},
      {"a glyph CP437 lacks (euro sign, an emoji)", "\xE2\x82\xAC" "x\xF0\x9F\x98\x80" "y", "xy"},
      {"a control byte's glyph is not the control", "\xE2\x98\xBA\xE2\x97\x98" "z", "z"},
      {"a stray continuation", "\x80\xBF" "a", "a"},
      {"overlong forms", "\xC0\xAF\xC1\x81\xE0\x80\xAF\xF0\x80\x80\xAF" "b", "b"},
      {"a surrogate and past U+10FFFF", "\xED\xA0\x80\xF4\x90\x80\x80\xF5\x80" "c", "c"},
      {"a sequence cut by a new one", "\xE2\x96\xC3\xA9", "\x82"},
      {"a sequence cut by a key", "\xE2" "q", "q"},
      {"bytes that never start anything", "\xFE\xFF" "d", "d"},
  };
  for (const Case& c : cases)
    for (size_t piece : {size_t(1), size_t(2), size_t(64)})
      EXPECT_EQ(FeedLineFilters(kUtf8, c.input, piece).keys, c.keys) << c.what << ", read " << piece;
}

TEST(LineInput, TelnetComesOffBeforeUtf8IsDecoded) {
  // NAWS whose size bytes look like a UTF-8 lead, then a key typed as UTF-8.
  const std::string input = std::string("\xFF\xFA\x1F\x00\xC3\x00\x18\xFF\xF0", 9) + "\xC3\xA9";
  for (size_t piece : {size_t(1), size_t(4), size_t(64)}) {
    const FilteredInput got = FeedLineFilters(kBoth, input, piece);
    EXPECT_EQ(got.keys, "\x82") << piece;
  }
}

TEST(LineSetting, SplitsTheLineFromItsSettings) {
  struct Case {
    std::string setting, line;
    bool ok, telnet, raw, utf8;
  };
  const Case cases[] = {
      {"stdio", "stdio", true, false, false, false},
      {"fd:3,telnet,utf8", "fd:3", true, true, false, true},
      {"/dev/ttyS0,utf8", "/dev/ttyS0", true, false, false, true},
      {"listen:127.0.0.1:2323,raw", "listen:127.0.0.1:2323", true, false, true, false},
      {"fd:3,utf8,utf8", "fd:3", true, false, false, true},
      {"fd:3,TELNET", "fd:3", false, false, false, false},
      {"fd:3,telnet,", "fd:3", false, true, false, false},
  };
  for (const Case& c : cases) {
    std::string line, error;
    LineOptions options;
    EXPECT_EQ(SplitLineSetting(c.setting, line, options, error), c.ok) << c.setting;
    EXPECT_EQ(line, c.line) << c.setting;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.setting;
      continue;
    }
    EXPECT_EQ(options.telnet, c.telnet) << c.setting;
    EXPECT_EQ(options.noTelnet, c.raw) << c.setting;
    EXPECT_EQ(options.utf8, c.utf8) << c.setting;
    EXPECT_EQ(LineSettingLine(c.setting), c.line);
  }
}

}  // namespace
