// The line filters on their own: telnet commands cut at every byte, the
// negotiation's answers, UTF-8 both ways, UTF-8 letters on a CP437 line, and
// the settings after a line.
#include <gtest/gtest.h>

#include <string>

#include "door/line/host_line_open.h"
#include "door/line/line_filters_feed.h"
#include "door/line/line_setting.h"
#include "door/machine/serial_line.h"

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
      {"a CP437 caller's letters are no UTF-8", "caf\x82\xC3" "a", "cafa"},
      {"a sequence cut at the end waits for what comes, however long", "e\xC3", "e"},
  };
  for (const Case& c : cases)
    for (size_t piece : {size_t(1), size_t(2), size_t(64)}) {
      const FilteredInput got = FeedLineFilters(kUtf8, c.input, piece);
      EXPECT_EQ(got.keys, c.keys) << c.what << ", read " << piece;
      EXPECT_FALSE(got.holding) << c.what << ", read " << piece;
    }
}

// Behind a BBS that converts only the door's output, a UTF-8 caller's letter
// arrives as its UTF-8 bytes, a CP437 caller's as its one byte: both are the
// letter. Every byte that is no well-formed UTF-8 of an upper-half glyph keeps
// its CP437 reading; a lead byte that could still become one waits for the next
// read, and given up when its time runs out, it is the glyph it is (├ for C3h).
TEST(Utf8LettersOnACp437Line, ALetterIsOneByteAndEveryOtherByteStaysItself) {
  struct Case {
    const char* what;
    LineOptions options;
    std::string input, keys, released;
  };
  const LineOptions cp437{};
  const Case cases[] = {
      {"e acute, a umlaut, C cedilla, n tilde, pound", cp437,
       "\xC3\xA9\xC3\xA4\xC3\x87\xC3\xB1\xC2\xA3", "\x82\x84\x80\xA4\x9C", ""},
      {"full block, double rule, reversed not, >=, peseta", cp437,
       "\xE2\x96\x88\xE2\x95\x90\xE2\x8C\x90\xE2\x89\xA5\xE2\x82\xA7",
       "\xDB\xCD\xA9\xF2\x9E", ""},
      {"pi, Sigma, florin, sharp s, no-break space", cp437,
       "\xCF\x80\xCE\xA3\xC6\x92\xC3\x9F\xC2\xA0", "\xE3\xE4\x9F\xE1\xFF", ""},
      {"a CP437 caller's letters and shades", cp437, "caf\x82 \x81\xB1\xDB\r",
       "caf\x82 \x81\xB1\xDB\r", ""},
      {"box glyphs that start no CP437 letter, each before a letter", cp437,
       "\xCD\x82\xD0\xBA\xF0\x9F\x98\x80\xE0\x83\xA9",
       "\xCD\x82\xD0\xBA\xF0\x9F\x98\x80\xE0\x83\xA9", ""},
      {"a lead byte broken off by a key, by Enter, by another letter", cp437,
       "\xC3" "a\xC3\r\xC3\xC3\xA9", "\xC3" "a\xC3\r\xC3\x82", ""},
      {"a lone lead byte at the end waits, then is itself", cp437, "x\xC3", "x", "\xC3"},
      {"a three-byte start at the end", cp437, "\xE2\x94", "", "\xE2\x94"},
      {"a start of nothing CP437 has waits for nothing (double rule)", cp437,
       "\xCD", "\xCD", ""},
      {"a smile's first two bytes", cp437, "\xE2\x98", "\xE2\x98", ""},
      {"a glyph CP437 lacks (the euro sign)", cp437, "\xE2\x82\xAC", "\xE2\x82\xAC", ""},
      {"a control byte's glyph is not the control (smile, house, up arrow)", cp437,
       "\xE2\x98\xBA\xE2\x8C\x82\xE2\x86\x91", "\xE2\x98\xBA\xE2\x8C\x82\xE2\x86\x91", ""},
      {"overlong forms", cp437, "\xC0\xAF\xC1\x81\xE0\x80\xAF\xF0\x80\x80\xAF",
       "\xC0\xAF\xC1\x81\xE0\x80\xAF\xF0\x80\x80\xAF", ""},
      {"a surrogate, past U+10FFFF, bytes that start nothing", cp437,
       "\xED\xA0\x80\xF4\x90\x80\x80\xF5\xFE\xFF", "\xED\xA0\x80\xF4\x90\x80\x80\xF5\xFE\xFF",
       ""},
      {"lone continuation bytes", cp437, "\x80\xBF\xA9", "\x80\xBF\xA9", ""},
      {"ESC sequences and control bytes", cp437, std::string("\x1B[A\x1BOP\x08\0\x7F", 9),
       std::string("\x1B[A\x1BOP\x08\0\x7F", 9), ""},
      {"telnet NOP inside a letter", kTelnet, "\xC3\xFF\xF1\xA9", "\x82", ""},
      {"a doubled 0xFF after a lead byte", kTelnet, "\xC3\xFF\xFF", "\xC3\xFF", ""},
  };
  for (const Case& c : cases)
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(64)}) {
      const FilteredInput got = FeedLineFilters(c.options, c.input, piece);
      EXPECT_EQ(got.keys, c.keys) << c.what << ", read " << piece << " at a time";
      EXPECT_EQ(got.released, c.released) << c.what << ", read " << piece << " at a time";
      EXPECT_EQ(got.holding, !c.released.empty()) << c.what << ", read " << piece;
    }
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

// What a setting names, read once at the start: the kind and target the line
// opens by, and a reason for what cannot be read, which keeps the kind its line
// part names (a listener that cannot be made still carries the call).
TEST(LineSetting, ReadsTheKindOfLineAndWhyASettingCannotBeUsed) {
  struct Case {
    std::string text;
    LineKind kind;
    std::string target;
    int descriptor;
    std::string error;
  };
  const Case cases[] = {
      {"", LineKind::None, "", -1, ""},
      {"stdio,auto", LineKind::Stdio, "stdio", -1, ""},
      {"fd:12,raw", LineKind::Descriptor, "fd:12", 12, ""},
      {"listen:2323", LineKind::Listener, "listen:2323", -1, ""},
      {"connect:127.0.0.1:5000,telnet", LineKind::Connection, "connect:127.0.0.1:5000", -1, ""},
      {"/dev/ttyS0", LineKind::Path, "/dev/ttyS0", -1, ""},
      {"fd:x", LineKind::Descriptor, "fd:x", -1, "cannot use fd:x: not a descriptor number"},
      {"fd:", LineKind::Descriptor, "fd:", -1, "cannot use fd:: not a descriptor number"},
      {"fd:3,telnet,raw", LineKind::Descriptor, "fd:3", 3, "telnet and raw exclude each other"},
      {"listen:2323,fast", LineKind::Listener, "listen:2323", -1,
       "unknown line setting \"fast\" (telnet, raw, utf8 or auto)"},
      {",utf8", LineKind::None, "", -1, "no line named"},
  };
  for (const Case& c : cases) {
    const LineSetting setting = ReadLineSetting(c.text, "DOOR_COM1=" + c.text);
    EXPECT_EQ(setting.kind, c.kind) << c.text;
    EXPECT_EQ(setting.target, c.target) << c.text;
    EXPECT_EQ(setting.descriptor, c.descriptor) << c.text;
    EXPECT_EQ(setting.error, c.error) << c.text;
    EXPECT_EQ(setting.source, "DOOR_COM1=" + c.text);
    std::string error;
    if (!c.error.empty()) {
      EXPECT_FALSE(OpenHostLine(setting, error)) << c.text;
      EXPECT_EQ(error, c.error) << c.text;
    }
  }
}

}  // namespace

namespace {

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

std::string Doubled(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\xFF' ? std::string("\xFF\xFF") : std::string(1, c);
  return out;
}

// A file transfer's bytes on every kind of line: as they are both ways, a CR's
// NUL or LF kept, a UTF-8 letter not taken as one; telnet still doubles 0xFF
// and takes the caller's commands out. Off again, the line is as before.
TEST(LineBinary, CarriesEveryByteAsItIsAndGivesTheSettingsBack) {
  const std::string bytes = AllBytes() + std::string("\r\0\r\n\xC3\xA9\xC3", 7);
  for (const LineOptions& options : {LineOptions{}, kTelnet, kUtf8, kBoth}) {
    const std::string trace = std::string(options.telnet ? "telnet" : "raw") +
                              (options.utf8 ? ",utf8" : "");
    LineFilters filters(options);
    std::string released;
    filters.SetBinary(true, released);
    EXPECT_TRUE(filters.Binary());
    std::string out;
    for (char c : bytes) {
      uint8_t carried[LineFilters::kMaxOutput];
      out.append(reinterpret_cast<const char*>(carried),
                 filters.Output(static_cast<uint8_t>(c), carried));
    }
    EXPECT_EQ(out, options.telnet ? Doubled(bytes) : bytes) << trace;
    // In pieces, as reads cut it; on telnet a NOP and a window size in between.
    std::string input = options.telnet ? Doubled(bytes) : bytes;
    if (options.telnet)
      input.insert(100, std::string("\xFF\xF1\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0", 11));
    std::string keys, replies;
    for (size_t at = 0; at < input.size(); at += 7) {
      const std::string part = input.substr(at, 7);
      filters.Input(reinterpret_cast<const uint8_t*>(part.data()), part.size(), keys, replies);
    }
    EXPECT_EQ(keys, bytes) << trace;
    EXPECT_FALSE(filters.Holding()) << trace;
    released.clear();
    filters.SetBinary(false, released);
    EXPECT_FALSE(filters.Binary());
    uint8_t carried[LineFilters::kMaxOutput];
    EXPECT_EQ(filters.Output(0xDB, carried), options.utf8 ? 3u : 1u) << trace;
    keys.clear();
    const std::string letter = "\xC3\xA9";
    filters.Input(reinterpret_cast<const uint8_t*>(letter.data()), 2, keys, replies);
    EXPECT_EQ(keys, "\x82") << trace;  // é as CP437 again
  }
}

TEST(LineBinary, WhatTheLetterFilterHeldIsReleasedAtTheSwitch) {
  LineFilters filters;
  std::string keys, replies, released;
  const std::string lead = "\xC3";
  filters.Input(reinterpret_cast<const uint8_t*>(lead.data()), 1, keys, replies);
  ASSERT_TRUE(filters.Holding());
  filters.SetBinary(true, released);
  EXPECT_EQ(released, "\xC3");
  EXPECT_FALSE(filters.Holding());
}

// Binary transmission is asked for both ways for the transfer and given back
// after, only where the door asked for it; the peer's answers to the asks are
// not answered again.
TEST(LineBinary, TelnetAsksForBinaryBothWaysAndGivesBackOnlyWhatItAsked) {
  struct Case {
    std::string before;          // the peer's asks before the transfer
    std::string beforeReplies;   // the door's answers to them
    std::string asked;           // the door's asks at the transfer
    std::string answers;         // the peer's answers to those
    std::string answerReplies;   // the door's replies to the answers
    std::string given;           // what the door gives back at the end
  };
  const std::string iac = "\xFF";
  const std::string willBin = iac + "\xFB" + std::string(1, '\0');
  const std::string wontBin = iac + "\xFC" + std::string(1, '\0');
  const std::string doBin = iac + "\xFD" + std::string(1, '\0');
  const std::string dontBin = iac + "\xFE" + std::string(1, '\0');
  const Case cases[] = {
      {"", "", willBin + doBin, doBin + willBin, "", wontBin + dontBin},
      // a client that refuses both: nothing to give back
      {"", "", willBin + doBin, dontBin + wontBin, "", ""},
      // a client in binary already: nothing asked, nothing taken from it
      {doBin + willBin, willBin + doBin, "", "", "", ""},
      // one side binary already: only the other asked and given back
      {willBin, doBin, willBin, doBin, "", wontBin},
  };
  for (const Case& c : cases) {
    LineFilters filters(kTelnet);
    std::string keys, replies, released;
    filters.Input(reinterpret_cast<const uint8_t*>(c.before.data()), c.before.size(), keys,
                  replies);
    EXPECT_EQ(replies, c.beforeReplies);
    EXPECT_EQ(filters.SetBinary(true, released), c.asked);
    replies.clear();
    filters.Input(reinterpret_cast<const uint8_t*>(c.answers.data()), c.answers.size(), keys,
                  replies);
    EXPECT_EQ(replies, c.answerReplies);
    EXPECT_EQ(filters.SetBinary(false, released), c.given);
    // The peer's acknowledgements of the end get no answer either.
    replies.clear();
    std::string acks;
    if (c.given.find(wontBin) != std::string::npos) acks += dontBin;
    if (c.given.find(dontBin) != std::string::npos) acks += wontBin;
    filters.Input(reinterpret_cast<const uint8_t*>(acks.data()), acks.size(), keys, replies);
    EXPECT_EQ(replies, "");
    EXPECT_EQ(keys, "");
  }
  std::string released;
  EXPECT_EQ(LineFilters(kUtf8).SetBinary(true, released), "");
}

}  // namespace
