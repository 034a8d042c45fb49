// InputLine on the virtual screen, the simulated line and the frozen test clock.
#include <string>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/remote.h"

namespace {

class InputLineTest : public KitTest {
 protected:
  // Runs InputLine with the keys already pushed; false when the program ended.
  bool Input(const std::string& prompt, int mode, int limit, int colour = 14) {
    return RunUntilEnd([&] { InputLine(prompt, mode, limit, colour); }) == KitReturned;
  }
};

struct EditCase {
  const char* name;
  std::string keys;
  int limit;
  int upperCase;
  std::string text;    // InputText afterwards
  std::string shown;   // row 1 afterwards, trailing blanks dropped
  std::string leftOver;  // keys InputLine did not take
};

TEST_F(InputLineTest, EditingAndLimits) {
  const std::vector<EditCase> cases = {
      {"plain line", "hello\r", 0, 0, "hello", "> hello", ""},
      {"limit drops sixth key", "abcdefg\r", 5, 0, "abcde", "> abcde", ""},
      {"backspace frees a place", "abcdef\bg\r", 5, 0, "abcdg", "> abcdg", ""},
      {"backspace on empty", "\b\bab\r", 0, 0, "ab", "> ab", ""},
      {"single key ends at once", "xyz", -1, 0, "x", "> x", "y"},
      {"single key upper-cased", "q", -1, 1, "Q", "> q", ""},
      {"single key Enter alone", "\r", -1, 1, "", ">", ""},
      {"upper-cased line", "Ab1\r", 0, 1, "AB1", "> Ab1", ""},
      // Kept in the answer, never shown: ESC b is a sequence to the screens.
      {"control bytes kept, not shown", std::string("a\x01\x1b" "bc\r"), 0, 0,
       std::string("a\x01\x1b" "bc"), "> ac", ""},
      {"single key prompt erases nothing", "\b\r", -1, 0, "", ">", ""},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardClear();
    VideoReset();
    TerminalStart();
    StartLocalRun();
    DoorInfo.UpperCaseInput = c.upperCase;
    KeyboardPush(c.keys);
    ASSERT_TRUE(Input("> ", 0, c.limit));
    EXPECT_EQ(DoorInfo.InputText, c.text);
    EXPECT_EQ(ScreenRowTrimmed(1), c.shown);
    EXPECT_EQ(VideoCursorRow(), 2) << "the answer ends its line";
    EXPECT_EQ(KeyboardRead(), c.leftOver);
  }
}

TEST_F(InputLineTest, EchoInColourElevenAfterPromptColour) {
  StartLocalRun();
  KeyboardPush("ok\r");
  ASSERT_TRUE(Input("Go: ", 0, 0, 14));
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellColour(1, 5), 11);
  EXPECT_EQ(CellColour(1, 6), 11);
}

TEST_F(InputLineTest, ModeOnePutsAnswerOnNextLine) {
  StartLocalRun();
  KeyboardPush("abc\r");
  ASSERT_TRUE(Input("Your name?", 1, 0));
  EXPECT_EQ(ScreenRowTrimmed(1), "Your name?");
  EXPECT_EQ(ScreenRowTrimmed(2), "abc");
  EXPECT_EQ(VideoCursorRow(), 3);
}

TEST_F(InputLineTest, NoNewlineAfterInputIsOneShot) {
  StartLocalRun();
  DoorInfo.NoNewlineAfterInput = 1;
  KeyboardPush("a\r");
  ASSERT_TRUE(Input("1:", 0, 0));
  EXPECT_EQ(VideoCursorRow(), 1);
  EXPECT_EQ(VideoCursorColumn(), 4);
  EXPECT_EQ(DoorInfo.NoNewlineAfterInput, 0);
  KeyboardPush("b\r");
  ASSERT_TRUE(Input("2:", 0, 0));
  EXPECT_EQ(ScreenRowTrimmed(1), "1:a2:b");
  EXPECT_EQ(VideoCursorRow(), 2);
}

TEST_F(InputLineTest, RemoteCallerTypesAndSeesEcho) {
  StartRemoteRun(1);
  line.Type("hex\b\bi\r");
  ASSERT_TRUE(Input("? ", 0, 0, 14));
  EXPECT_EQ(DoorInfo.InputText, "hi");
  EXPECT_EQ(ScreenRowTrimmed(1), "? hi");
  EXPECT_EQ(CallerReceived(),
            "\x1b[0;1;33m? \x1b[0;1;36m\x1b[0;1;36mhex\b \b\b \bi\r\n");
}

// Today's callers: DEL from a backspace key erases, and the LF of a CR LF
// Enter does not answer the next one-key prompt.
TEST_F(InputLineTest, TelnetCallersBackspaceAndEnter) {
  StartRemoteRun(1);
  line.Type("abx\x7f\r\n");
  ASSERT_TRUE(Input("? ", 0, 0, 14));
  EXPECT_EQ(DoorInfo.InputText, "ab");
  line.Type("y");
  ASSERT_TRUE(Input("Key? ", 0, -1, 14));
  EXPECT_EQ(DoorInfo.InputText, "y");
}

// A cursor or function key of the caller's terminal is neither echoed nor
// stored; at a one-key prompt it is the key (a lone Escape), never "[" and
// digits for the prompts after it.
TEST_F(InputLineTest, CallerEscapeSequencesAreNeverText) {
  StartRemoteRun(1);
  line.Type("a\x1b[D\x1b[3~\x1bOPb\x1b[1;5C\r");
  ASSERT_TRUE(Input("? ", 0, 0, 14));
  EXPECT_EQ(DoorInfo.InputText, "ab");
  EXPECT_EQ(ScreenRowTrimmed(1), "? ab");
  EXPECT_EQ(CallerReceived(), "\x1b[0;1;33m? \x1b[0;1;36m\x1b[0;1;36mab\r\n");

  line.Type("\x1b[21~");
  ASSERT_TRUE(Input("Key? ", 0, -1, 14));
  EXPECT_EQ(DoorInfo.InputText, "\x1b");
  line.Type("z\r");
  ASSERT_TRUE(Input("? ", 0, 0, 14));
  EXPECT_EQ(DoorInfo.InputText, "z");

  line.Type("\x1b");  // a lone Escape, nothing after it: a key as before
  ASSERT_TRUE(Input("Key? ", 0, -1, 14));
  EXPECT_EQ(DoorInfo.InputText, "\x1b");
}

// What a caller types at once into an ordinary answer: the answer keeps the
// bytes the kit stores, the echo on both screens is text and the editing bytes
// only, so no control byte typed ever goes back to the caller or to the console.
TEST_F(InputLineTest, CallersControlBytesAreKeptButNeverEchoed) {
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::string typed;  // Enter ends each
    std::string text;   // InputText afterwards
    std::string echo;   // what the caller gets back after the echo colour
  } cases[] = {
      {"BEL", "a\x07" "b", "a\x07" "b", "ab"},
      {"SO, NUL and FF", "a\x0e" + nul + "\x0c" "b", "a\x0e" + nul + "\x0c" "b", "ab"},
      {"clear screen", "a\x1b[2Jb", "ab", "ab"},
      {"terminal reset", "a\x1b" "cb", "ab", "ab"},
      {"window title", "a\x1b]0;X\x07" "b", "ab", "ab"},
      {"cursor keys", "a\x1b[A\x1bOBb\x1b[1;5D", "ab", "ab"},
      {"CP437 letters and glyphs stay", "\x82t\xdb\xff", "\x82t\xdb\xff", "\x82t\xdb\xff"},
      // Backspace over a byte that was never shown erases nothing.
      {"erasing a hidden byte", "ab\x07\x7f\x7f" "c", "ac", "ab\b \bc"},
      // Escape then Enter in one packet: the Enter still ends the answer.
      {"Escape then Enter at once", "AB\x1b", "AB", "AB"},
      {"Escape then Backspace at once", "AB\x1b\x7f", "A", "AB\b \b"},
      {"Escape Escape and a cursor key", "a\x1b\x1b[Ab", "ab", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VideoReset();
    TerminalStart();
    StartRemoteRun(1);
    line.Type(c.typed + "\r");
    ASSERT_TRUE(Input("? ", 0, 0, 14));
    EXPECT_EQ(DoorInfo.InputText, c.text);
    EXPECT_EQ(CallerReceived(), "\x1b[0;1;33m? \x1b[0;1;36m\x1b[0;1;36m" + c.echo + "\r\n");
    std::string shown = c.echo;
    for (size_t at; (at = shown.find("\b \b")) != std::string::npos;) shown.erase(at - 1, 4);
    EXPECT_EQ(ScreenRowTrimmed(1), "? " + shown);
    int left = -1;
    RemoteCharCount(left);
    EXPECT_EQ(left, 0) << "every byte typed was taken";
    int16_t port = 1, status = 0;
    ComClose(port, status);
  }
}

// A one-key answer that is a control byte is the answer, and nothing is echoed;
// Escape and Enter typed at once are two keys, the Enter the next answer's.
TEST_F(InputLineTest, OneKeyControlAnswersAreNotEchoed) {
  StartRemoteRun(1);
  line.Type("\x07");
  ASSERT_TRUE(Input("Key? ", 0, -1, 14));
  EXPECT_EQ(DoorInfo.InputText, "\x07");
  line.Type("\x1b\r");
  ASSERT_TRUE(Input("Key? ", 0, -1, 14));
  EXPECT_EQ(DoorInfo.InputText, "\x1b");
  ASSERT_TRUE(Input("Key? ", 0, -1, 14));
  EXPECT_EQ(DoorInfo.InputText, "");
  const std::string prompt = "\x1b[0;1;33mKey? \x1b[0;1;36m\x1b[0;1;36m";
  EXPECT_EQ(CallerReceived(), prompt + "\r\n" + prompt + "\r\n" + prompt + "\r\n");
}

TEST_F(InputLineTest, PlainRemoteGetsNoSequences) {
  StartRemoteRun(0);
  line.Type("y");
  ASSERT_TRUE(Input("Sure? ", 0, -1));
  EXPECT_EQ(DoorInfo.InputText, "y");
  EXPECT_EQ(CallerReceived(), "Sure? y\r\n");
}

TEST_F(InputLineTest, LocalKeysComeBeforeTheCallers) {
  StartRemoteRun(1);
  line.Type("r\r");
  KeyboardPush("l");
  ASSERT_TRUE(Input("", 0, 0));
  EXPECT_EQ(DoorInfo.InputText, "lr");
}

TEST_F(InputLineTest, CarrierLossWhileWaitingEndsTheRun) {
  StartRemoteRun(1);
  line.SetCarrier(false);
  EXPECT_FALSE(Input("? ", 0, 0));
  EXPECT_TRUE(ScreenContains("Carrier Dropped..."));
  EXPECT_EQ(DoorInfo.BaudRate, 1);
}

TEST_F(InputLineTest, KeyboardTimeOutAcrossMidnight) {
  ClockSetManual(23 * 3600 + 57 * 60);
  DoorInfo.TimeUpMinute = 60;  // 01:00, an hour past midnight
  StartLocalRun();
  KeyboardPush("ab");
  EXPECT_FALSE(Input("Name: ", 0, 0));
  EXPECT_EQ(ProgramEnds(), 1);
  EXPECT_EQ(ClockTimeText(), "00:02:00");
  auto at = FindOnScreen("Sorry, but your keyboard time has expired!");
  ASSERT_NE(at.first, 0);
  EXPECT_EQ(CellColour(at.first, at.second), 12);
}

TEST_F(InputLineTest, TypedKeyRestartsTimeOutButBackspaceDoesNot) {
  StartLocalRun();
  double start = ClockAbsoluteSeconds();
  KeyboardPushAt(start + 200, "a");
  KeyboardPushAt(start + 400, "\b");
  EXPECT_FALSE(Input("", 0, 0));
  EXPECT_EQ(ClockAbsoluteSeconds() - start, 500);
  EXPECT_TRUE(ScreenContains("Sorry, but your keyboard time has expired!"));
}

TEST_F(InputLineTest, IgnoredKeyDoesNotRestartTimeOut) {
  StartLocalRun();
  double start = ClockAbsoluteSeconds();
  KeyboardPush("ab");
  KeyboardPushAt(start + 200, "c");
  EXPECT_FALSE(Input("", 0, 2));
  EXPECT_EQ(ClockAbsoluteSeconds() - start, 300);
}

TEST_F(InputLineTest, TimeLimitEndsTheRunAtTheMinute) {
  DoorInfo.TimeUpMinute = 12 * 60 + 2;
  StartLocalRun();
  EXPECT_FALSE(Input("", 0, 0));
  EXPECT_EQ(ClockTimeText(), "12:02:00");
  EXPECT_TRUE(ScreenContains("You have 1 minute remaining."));
  EXPECT_TRUE(ScreenContains("Sorry, but your time is up!"));
  EXPECT_FALSE(ScreenContains("keyboard time"));
}

TEST_F(InputLineTest, StatusRowsFollowTheClockMinuteAndTimeLeft) {
  ClockSetManual(12 * 3600 + 30);
  StartLocalRun();
  double start = ClockAbsoluteSeconds();
  KeyboardPushAt(start + 40, "\r");
  ASSERT_TRUE(Input("", 0, 0));
  EXPECT_NE(ScreenRow(25).find("12:01"), std::string::npos) << ScreenRow(25);
  EXPECT_NE(ScreenRow(24).find("Timeleft :  59 "), std::string::npos) << ScreenRow(24);
  EXPECT_EQ(DoorInfo.TimeLeft, 59);
}

// A warning printed in light red in the middle of an answer must not leave the
// rest of the answer in light red on either screen.
TEST_F(InputLineTest, TimeWarningDuringInputKeepsTheEchoColour) {
  StartRemoteRun(1);
  DoorInfo.TimeUpMinute = 12 * 60 + 6;  // 5 minutes left from 12:01
  double start = ClockAbsoluteSeconds();
  KeyboardPush("ab");
  KeyboardPushAt(start + 90, "cd\r");
  ASSERT_TRUE(Input("? ", 0, 0));
  EXPECT_EQ(DoorInfo.InputText, "abcd");
  ASSERT_EQ(ScreenRowTrimmed(2), "You have 5 minutes remaining.");
  EXPECT_EQ(CellColour(2, 1), 12);
  EXPECT_EQ(ScreenRowTrimmed(3), "cd");
  EXPECT_EQ(CellColour(3, 1), 11);
  EXPECT_EQ(CellColour(3, 2), 11);
  const std::string sent = CallerReceived();
  const std::string warning = "You have 5 minutes remaining.\a\r\n";
  auto at = sent.find(warning);
  ASSERT_NE(at, std::string::npos) << sent;
  EXPECT_EQ(sent.substr(at + warning.size()), "\x1b[0;1;36mcd\r\n");
}

TEST_F(InputLineTest, SysopKeyDuringInputKeepsTheEchoColour) {
  StartLocalRun();
  DoorInfo.PageBell = -1;
  KeyboardPush("a");
  KeyboardPushExtended(ScanF4);
  KeyboardPush("b\r");
  ASSERT_TRUE(Input("", 0, 0));
  EXPECT_EQ(DoorInfo.InputText, "ab");
  EXPECT_EQ(DoorInfo.PageBell, 0);
  EXPECT_EQ(CellColour(1, 2), 11);
}

}  // namespace
