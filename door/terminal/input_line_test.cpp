// InputLine on the virtual screen, the simulated line and the frozen test clock.
#include <string>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/local_screen.h"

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
      {"control bytes kept", std::string("a\x01\x1b" "b\r"), 0, 0,
       std::string("a\x01\x1b" "b"), std::string("> a\x01\x1b" "b"), ""},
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
