// LightbarMenu on ANSI and plain remotes and locally: the bar, its wrap, digits
// and centring, as the caller receives them and as the local screen shows them.
#include <csignal>
#include <string>
#include <vector>

#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/lightbar_menu.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"
#include "door/terminal/status_line.h"

namespace {

constexpr uint8_t Reverse = 0x70;  // black on white
constexpr int ItemColour = 9, PromptColour = 10;

class LightbarMenuTest : public KitTest {
 protected:
  // The menu with the keys already given; the choice, or -1 when the run ended.
  int Choose(const std::vector<std::string>& items, int centre = 0) {
    int choice = 0;
    int count = static_cast<int>(items.size()) - 1;
    int end = RunUntilEnd(
        [&] { LightbarMenu(items, centre, ItemColour, count, prompt, PromptColour, choice); });
    return end == KitReturned ? choice : -1;
  }
  static uint8_t RowAttr(int row, int column) { return CellAttr(row, column); }
  // The three items and the prompt on rows 1 to 4, nothing written over them.
  static void ExpectMenuOfThreeWhole() {
    const char* rows[] = {"One", "Two", "Three", "Pick"};
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(ScreenRowTrimmed(row), rows[row - 1]) << row;
  }

  std::string prompt = "Pick";
  const std::vector<std::string> three = {"", "One", "Two", "Three"};
};

const std::string ListingSent =
    "\x1b[0;1;34mOne\r\n\x1b[0;1;34mTwo\r\n\x1b[0;1;34mThree\r\n\x1b[0;1;32mPick\r\n"
    "\x1b[1;1f\x1b[7mOne\x1b[0m\r\n";

TEST_F(LightbarMenuTest, AnsiRemoteMinusOnFirstWrapsToLast) {
  StartRemoteRun(1);
  line.Type("-\r");
  EXPECT_EQ(Choose(three), 3);
  EXPECT_EQ(CallerReceived(), ListingSent +
                                  "\x1b[1;1f\x1b[0;1;34mOne"
                                  "\x1b[3;1f\x1b[7mThree\x1b[0m\r\n");
  EXPECT_EQ(ScreenRowTrimmed(1), "One");
  EXPECT_EQ(RowAttr(1, 1), ItemColour);
  EXPECT_EQ(RowAttr(3, 1), Reverse);
  EXPECT_EQ(RowAttr(3, 5), Reverse);
  EXPECT_EQ(RowAttr(2, 1), ItemColour);
  EXPECT_EQ(RowAttr(4, 1), PromptColour);
  EXPECT_TRUE(Video().cursorVisible);
}

TEST_F(LightbarMenuTest, PlusOnLastWrapsToFirst) {
  StartRemoteRun(1);
  line.Type("-+\r");
  EXPECT_EQ(Choose(three), 1);
  std::string sent = CallerReceived();
  EXPECT_NE(sent.find("\x1b[3;1f\x1b[0;1;34mThree\x1b[1;1f\x1b[7mOne\x1b[0m\r\n"),
            std::string::npos);
  EXPECT_EQ(RowAttr(1, 1), Reverse);
  EXPECT_EQ(RowAttr(3, 1), ItemColour);
}

// Today's terminals send cursor and editing keys as escape sequences: cursor
// up and down move the bar, any other sequence is one ignored key, never the
// digits inside it (ESC [3~ is Delete, not item 3).
TEST_F(LightbarMenuTest, CallerEscapeSequencesAreOneKey) {
  struct Case {
    const char* keys;
    int choice;
  };
  const Case cases[] = {
      {"\x1b[B\r", 2},          {"\x1b[A\r", 3},         {"\x1bOB\x1bOB\r", 3},
      {"\x1b[3~\r", 1},         {"\x1b[2~\x1b[1~\r", 1}, {"\x1b[1;5B\r", 1},
      {"\x1bOR\x1b[21~2", 2},   {"\x1b[B\x1b[B\x1b[B\r", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StartRemoteRun(1);
    line.Type(c.keys);
    EXPECT_EQ(Choose(three), c.choice);
    TearDown();
    SetUp();
  }
}

TEST_F(LightbarMenuTest, LocalCursorKeysMoveTheBarAndOtherExtendedKeysAreIgnored) {
  StartLocalRun();
  KeyboardPushExtended(80);  // down
  KeyboardPushExtended(80);
  KeyboardPushExtended(72);  // up
  KeyboardPushExtended(83);  // Delete (scan 83 is not "3")
  KeyboardPush("\r");
  EXPECT_EQ(Choose(three), 2);
  EXPECT_EQ(RowAttr(2, 1), Reverse);
}

TEST_F(LightbarMenuTest, DigitsChooseAndOthersAreIgnored) {
  struct Case {
    const char* keys;
    int choice;
  };
  const std::vector<Case> cases = {
      {"\r", 1}, {"2", 2}, {"x0 4+3", 3}, {"++\r", 3}, {"+++\r", 1}, {"-\r", 3},
  };
  StartLocalRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    VideoReset();
    TerminalStart();
    KeyboardPush(c.keys);
    EXPECT_EQ(Choose(three), c.choice);
    EXPECT_EQ(KeyboardRead(), "");
  }
}

TEST_F(LightbarMenuTest, PlainRemoteShowsNoBarButTracksIt) {
  struct Case {
    const char* keys;
    int choice;
  };
  // On a plain remote the bar is never drawn and its place is only counted, not
  // wrapped: Enter may give 0 or a number past the last item.
  const std::vector<Case> cases = {{"\r", 1},  {"3", 3},     {"4+-3", 3}, {"-\r", 0},
                                   {"+\r", 2}, {"+++\r", 4}, {"--+\r", 0}};
  StartRemoteRun(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    VideoReset();
    TerminalStart();
    line.Type(c.keys);
    EXPECT_EQ(Choose(three), c.choice);
    EXPECT_EQ(CallerReceived(), "One\r\nTwo\r\nThree\r\nPick\r\n");
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(RowAttr(row, 1), ItemColour) << row;
  }
}

TEST_F(LightbarMenuTest, TwelveItemsReachTheLastOnlyWithTheBar) {
  std::vector<std::string> items = {""};
  for (int i = 1; i <= 12; ++i) items.push_back("Item " + std::to_string(i));
  StartLocalRun();
  KeyboardPush("1");
  EXPECT_EQ(Choose(items), 1) << "one key is read, so 1 does not wait for 12";
  VideoReset();
  TerminalStart();
  KeyboardPush("-\r");
  EXPECT_EQ(Choose(items), 12);
  EXPECT_EQ(RowAttr(12, 1), Reverse);
  VideoReset();
  TerminalStart();
  KeyboardPush("+++++++++\r");
  EXPECT_EQ(Choose(items), 10);
}

TEST_F(LightbarMenuTest, CentredItemsPromptAndBar) {
  StartRemoteRun(1);
  prompt = "  Pick one  ";
  line.Type("+\r");
  EXPECT_EQ(Choose({"", "Alpha", "Be"}, 1), 2);
  EXPECT_EQ(prompt, "Pick one");
  EXPECT_EQ(FindOnScreen("Alpha"), std::make_pair(1, 37));
  EXPECT_EQ(FindOnScreen("Be"), std::make_pair(2, 39));
  EXPECT_EQ(FindOnScreen("Pick one"), std::make_pair(3, 36));
  std::string sent = CallerReceived();
  EXPECT_NE(sent.find("\x1b[1;37f\x1b[7mAlpha\x1b[0m"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[2;39f\x1b[7mBe\x1b[0m"), std::string::npos) << sent;
  EXPECT_EQ(RowAttr(2, 39), Reverse);
  EXPECT_EQ(RowAttr(1, 37), ItemColour);
}

// The menu reads no time, but a caller who waits there past the limit must not
// come back with the minutes of the next day (the minute of the day wraps).
TEST_F(LightbarMenuTest, TimeRunningOutWhileWaitingEndsTheRun) {
  StartRemoteRun(1);
  DoorInfo.TimeUpMinute = 12 * 60 + 2;
  KeyboardPush("+");  // the bar on Two: the cursor stands on Three's row
  KeyboardPushAt(ClockAbsoluteSeconds() + 600, "2");
  EXPECT_EQ(Choose(three), -1);
  EXPECT_EQ(ProgramEnds(), 1);
  EXPECT_EQ(ClockTimeText(), "12:02:00");
  EXPECT_EQ(DoorInfo.TimeLeft, 0);
  // The notice comes below the prompt on both screens; the items stay whole.
  EXPECT_EQ(ScreenRowTrimmed(3), "Three");
  EXPECT_EQ(ScreenRowTrimmed(4), "Pick");
  EXPECT_EQ(FindOnScreen("Sorry, but your time is up!"), std::make_pair(7, 1));
  const std::string sent = CallerReceived();
  EXPECT_NE(sent.find("\x1b[5;1f\r\n\r\n\x1b[0;1;31mSorry, but your time is up!"),
            std::string::npos)
      << sent;
}

TEST_F(LightbarMenuTest, TimeLeftBeforeTheLimitChangesNothing) {
  StartRemoteRun(1);
  DoorInfo.TimeUpMinute = 12 * 60 + 6;
  KeyboardPushAt(ClockAbsoluteSeconds() + 300, "3");  // a minute left
  EXPECT_EQ(Choose(three), 3);
  EXPECT_EQ(CallerReceived(), ListingSent);
  EXPECT_FALSE(ScreenContains("remaining"));
}

TEST_F(LightbarMenuTest, CarrierLossWhileWaitingEndsTheRun) {
  StartRemoteRun(1);
  line.SetCarrier(false);
  EXPECT_EQ(Choose(three), -1);
  EXPECT_EQ(ProgramEnds(), 1);
  EXPECT_TRUE(ScreenContains("Carrier Dropped..."));
}

TEST_F(LightbarMenuTest, StatusRowsKeepTimeWhileTheCallerWaits) {
  StartRemoteRun(1);
  DoorInfo.TimeUpMinute = 12 * 60 + 30;
  StatusLine();
  KeyboardPushAt(ClockAbsoluteSeconds() + 7 * 60 + 5, "2");
  EXPECT_EQ(Choose(three), 2);
  EXPECT_NE(ScreenRow(24).find("Timeleft :  23 "), std::string::npos) << ScreenRow(24);
  EXPECT_NE(ScreenRow(25).find("12:07"), std::string::npos) << ScreenRow(25);
  EXPECT_EQ(CallerReceived(), ListingSent);  // the caller never sees the status rows
}

TEST_F(LightbarMenuTest, AWarningAtABarMoveComesBelowTheMenu) {
  StartRemoteRun(1);
  DoorInfo.TimeUpMinute = 12 * 60 + 6;
  KeyboardPushAt(ClockAbsoluteSeconds() + 60, "+");  // 5 minutes left
  KeyboardPushAt(ClockAbsoluteSeconds() + 61, "\r");
  EXPECT_EQ(Choose(three), 2);
  ExpectMenuOfThreeWhole();
  EXPECT_EQ(FindOnScreen("You have 5 minutes remaining."), std::make_pair(6, 1));
  const std::string sent = CallerReceived();
  EXPECT_NE(sent.find(ListingSent + "\x1b[5;1f\r\n\x1b[0;1;31mYou have 5 minutes remaining.\a"
                                    "\r\n\x1b[1;1f\x1b[0;1;34mOne\x1b[2;1f\x1b[7mTwo"),
            std::string::npos)
      << sent;
}

TEST_F(LightbarMenuTest, AHangUpAtTheMenuIsNoticedBelowIt) {
  StartLocalRun();
  raise(SIGHUP);  // the BBS hangs up while the menu is drawn
  EXPECT_EQ(Choose(three), -1);
  EXPECT_EQ(ProgramEnds(), 1);
  ExpectMenuOfThreeWhole();
  EXPECT_GT(FindOnScreen("Carrier Dropped...").first, 4) << ScreenText();
}

// The sysop's toggles act at the menu as at a prompt: the status rows show them
// at once, the caller sees nothing of them, and the menu goes on.
TEST_F(LightbarMenuTest, SysopTogglesAtTheMenuShowOnTheStatusRows) {
  StartRemoteRun(1);
  for (int scan : {ScanF4, ScanF7, ScanAltX, ScanAltN, ScanF7}) KeyboardPushExtended(scan);
  KeyboardPush("2");
  EXPECT_EQ(Choose(three), 2);
  EXPECT_EQ(DoorInfo.PageBell, -1);
  EXPECT_EQ(DoorInfo.CallerAlarm, 0);  // F7 twice
  EXPECT_EQ(DoorInfo.SysopNextFlag, -1);
  EXPECT_EQ(DoorInfo.ExitToDosFlag, 0);  // Alt-N cleared it
  EXPECT_EQ(ScreenRow(24).substr(39, 3), "(B)") << ScreenRow(24);
  EXPECT_NE(ScreenRow(25).find("12:00N12:00"), std::string::npos) << ScreenRow(25);
  EXPECT_EQ(CallerReceived(), ListingSent);
}

// F8 sends the caller back through the exit: the notice below the menu on both
// screens, the items left whole.
TEST_F(LightbarMenuTest, SysopF8AtTheMenuEndsTheRunThroughTheExit) {
  StartRemoteRun(1);
  KeyboardPush("+");
  KeyboardPushExtended(ScanF8);
  EXPECT_EQ(Choose(three), -1);
  EXPECT_EQ(ProgramEnds(), 1);
  ExpectMenuOfThreeWhole();
  EXPECT_EQ(FindOnScreen("Sysop requested you return to PCBoard."), std::make_pair(8, 1));
  const std::string sent = CallerReceived();
  EXPECT_NE(sent.find("\x1b[5;1f\r\n\r\n\r\n\x1b[0;1;31mSysop requested you return to PCBoard.\a"),
            std::string::npos)
      << sent;
}

// F10 opens a chat below the menu; when the sysop ends it, both screens are
// cleared and the menu comes back on its rows with the bar where it was.
TEST_F(LightbarMenuTest, SysopChatAtTheMenuThenTheMenuAgain) {
  StartRemoteRun(1);
  int headRows = 3, column = 1;
  GotoXY(headRows, column);  // the menu below a head of two rows
  KeyboardPush("+");
  KeyboardPushExtended(ScanF10);
  KeyboardPush("hello\x1b");
  KeyboardPushAt(ClockAbsoluteSeconds() + 1, "\r");
  EXPECT_EQ(Choose(three), 2);
  const std::string sent = CallerReceived();
  const std::size_t chat = sent.find("Sysop started chat at 12:00");
  ASSERT_NE(chat, std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[0;1;32mh\x1b[0;1;32me\x1b[0;1;32ml", chat), std::string::npos) << sent;
  const std::size_t ended = sent.find("Sysop ended chat at", chat);
  ASSERT_NE(ended, std::string::npos);
  // Drawn again from a cleared screen, on the rows it had.
  EXPECT_NE(sent.find("\x1b[2J\x1b[H\r\n\r\n\x1b[0;1;34mOne\r\n\x1b[0;1;34mTwo\r\n"
                      "\x1b[0;1;34mThree\r\n\x1b[0;1;32mPick\r\n\x1b[4;1f\x1b[7mTwo\x1b[0m\r\n",
                      ended),
            std::string::npos)
      << sent;
  const char* rows[] = {"", "", "One", "Two", "Three", "Pick", ""};
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(ScreenRowTrimmed(row), rows[row - 1]) << row;
  EXPECT_EQ(RowAttr(4, 1), Reverse);
  EXPECT_TRUE(Video().cursorVisible);
}

// No keyboard time-out at the menu: a caller may sit there as long as the time
// allows.
TEST_F(LightbarMenuTest, NoKeyboardTimeOutAtTheMenu) {
  StartRemoteRun(1);
  KeyboardPushAt(ClockAbsoluteSeconds() + 20 * 60, "3");
  EXPECT_EQ(Choose(three), 3);
  EXPECT_EQ(CallerReceived(), ListingSent);
}

}  // namespace
