// The main menu: its minutes line, its seven items written afresh each time,
// and the dispatch of the choice.
#include "store/main_menu.h"

#include <fstream>

#include "door/dos/keyboard.h"
#include "door/terminal/kit_test_fixture.h"
#include "store/separator_line.h"
#include "store/store_test_bytes.h"

namespace {

class MainMenuTest : public KitTest {
 public:
  int Run(const std::function<void()>& fn) { return RunUntilEnd(fn); }
  int Ends() const { return ProgramEnds(); }
  bool Says(const std::string& text) { return ScreenContains(text); }

 protected:
  void SetUp() override {
    KitTest::SetUp();
    StartLocalRun();
    BuildSeparatorLine();
  }
};

TEST_F(MainMenuTest, MinutesLineIsCentredAsOneLine) {
  DoorInfo.TimeUpMinute = 12 * 60 + 57;
  KeyboardPush("1");
  ChooseFromMainMenu();
  std::string line = "TEST CALLER, You Have 57 Minutes To Enjoy Quintaro";
  auto at = FindOnScreen(line);
  EXPECT_EQ(at.first, 3);
  EXPECT_EQ(at.second, static_cast<int>(80 - line.size()) / 2);
  EXPECT_EQ(CellColour(3, at.second), 10);
}

TEST_F(MainMenuTest, NameWithLeadingBlanksIsCentredWithoutThem) {
  DoorInfo.UserName = "  ANNA BELL";
  DoorInfo.TimeUpMinute = 12 * 60 + 57;
  KeyboardPush("2");
  ChooseFromMainMenu();
  std::string line = "ANNA BELL, You Have 57 Minutes To Enjoy Quintaro";
  EXPECT_EQ(FindOnScreen(line).second, static_cast<int>(80 - line.size()) / 2);
}

TEST_F(MainMenuTest, ShowsSevenItemsUnderTheTitleInBlue) {
  // No key: the menu stands until the keyboard time-out ends the run, since
  // every item now runs a function that draws its own screen.
  EXPECT_NE(RunUntilEnd([] { MainMenuOnce(); }), KitReturned);
  EXPECT_EQ(ScreenRowTrimmed(4), SeparatorLine);
  EXPECT_EQ(FindOnScreen("Quintaro Main Selection Menu").first, 6);
  for (int slot = 1; slot <= 7; ++slot) {
    auto at = FindOnScreen(MainMenuTexts[slot]);
    EXPECT_EQ(at.first, 7 + slot) << "item " << slot;
    EXPECT_EQ(at.second, (80 - 63) / 2) << "item " << slot;
  }
  EXPECT_EQ(CellColour(9, 8), 9);  // an item not under the bar
  EXPECT_TRUE(ScreenContains("Use + and - to move and Enter to select or type the number"));
}

TEST_F(MainMenuTest, ItemsComeBackAfterThePrinterMenuShowedItsOwn) {
  // The printer menu (5, then its 3) draws its three items; the next showing
  // of the main menu draws all seven of its own again. Item 4 then runs the
  // message screens over the menu and drops the message (subject, End, Q).
  StartRemoteRun();
  KeyboardPush("5");
  KeyboardPush("3");
  KeyboardPush("4");
  KeyboardPush("S\rEND\rQ");
  EXPECT_EQ(MainMenuOnce(), 5);
  EXPECT_NE(CallerReceived().find("Print Your Tagged Information To Local Printer"),
            std::string::npos);
  EXPECT_EQ(MainMenuOnce(), 4);
  const std::string sent = CallerReceived();
  for (int slot = 1; slot <= 7; ++slot)
    EXPECT_NE(sent.find(MainMenuTexts[slot]), std::string::npos) << "item " << slot;
  EXPECT_EQ(sent.find("Print Your Tagged Information To Local Printer"), std::string::npos);
}

TEST_F(MainMenuTest, ChoiceByNumberOrBarRunsItsFunctionOrReturnsToTheMenu) {
  struct Case {
    std::vector<std::string> keys;
    int choice;
  };
  const Case cases[] = {
      {{"5", "3"}, 5},  // the printer menu's own 3 returns to this menu
      {{"\r"}, 1},
      {{"+", "+", "\r", "Q", "\r"}, 3},  // the keyword search quits with Q
      // keys that choose nothing are passed over; the help's closing prompt takes Enter
      {{"8", "x", "6", "\r"}, 6},
  };
  for (const Case& c : cases) {
    for (const std::string& key : c.keys) KeyboardPush(key);
    int choice = -1;
    EXPECT_EQ(RunUntilEnd([&] { choice = MainMenuOnce(); }), KitReturned);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(KeyboardRead(), "");
  }
}

// Each quit ends the program, so each way to choose 7 is its own run.
void ExpectQuitAfterKeys(MainMenuTest& test, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) KeyboardPush(key);
  int ends = test.Ends();
  EXPECT_NE(test.Run([] { MainMenu({}); }), KitReturned);
  EXPECT_EQ(test.Ends(), ends + 1);
  // The quit cleared the menu before the door exit; a time-out leaves it standing.
  EXPECT_FALSE(test.Says("Quintaro Main Selection Menu"));
  EXPECT_EQ(KeyboardRead(), "");
}

TEST_F(MainMenuTest, SevenQuitsTheStoreThroughTheDoorExit) {
  ExpectQuitAfterKeys(*this, {"7"});
  EXPECT_FALSE(ScreenContains("Quintaro Main Selection Menu"));  // the quit cleared it
}

TEST_F(MainMenuTest, BarWrapsFromTheFirstItemToQuit) { ExpectQuitAfterKeys(*this, {"-", "\r"}); }

// On a plain remote the bar's place is not wrapped: "-" on the first item and
// Enter give 0, which runs the product browser; "+" past the last gives 8, the same.
TEST_F(MainMenuTest, PlainCallerMovingOffTheItemsRunsTheProductBrowser) {
  DoorInfo.UpperCaseInput = 1;
  std::ofstream("QUINTARO.DAT", std::ios::binary) << "R#001\r\n<<< A Product >>>\r\nSimpre\r\n";
  StartRemoteRun(0);
  const struct {
    const char* keys;
    int choice;
  } cases[] = {{"-\rQ", 0}, {"+++++++\rQ", 8}, {"--\rQ", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    line.Type(c.keys);
    int choice = -2;
    ASSERT_EQ(RunUntilEnd([&] { choice = MainMenuOnce(); }), KitReturned) << "the run ended";
    EXPECT_EQ(choice, c.choice);
    const std::string sent = CallerReceived();
    EXPECT_NE(sent.find("<<< A Product >>>"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Thanks For Visiting"), std::string::npos);
  }
}

// The sysop's chat at the menu: afterwards both screens show the whole menu
// screen again, its head with the minutes after the chat's credit.
TEST_F(MainMenuTest, AfterAChatTheWholeMenuScreenComesBack) {
  using namespace store_bytes;
  StartRemoteRun(1);
  DoorInfo.TimeUpMinute = 12 * 60 + 58;
  const double start = ClockAbsoluteSeconds();
  KeyboardPushAt(start + 50, std::string(1, '\0') + static_cast<char>(ScanF10));
  KeyboardPushAt(start + 60, "hi");
  // 110 seconds of chat: one minute credited, and the clock is at 12:02.
  KeyboardPushAt(start + 160, "\x1b");
  KeyboardPushAt(start + 161, "2");
  EXPECT_EQ(ChooseFromMainMenu(), 2);
  const std::string minutes = "TEST CALLER, You Have 57 Minutes To Enjoy Quintaro";
  EXPECT_EQ(FindOnScreen(minutes).first, 3) << ScreenText();
  EXPECT_EQ(ScreenRowTrimmed(4), SeparatorLine);
  EXPECT_EQ(FindOnScreen("Quintaro Main Selection Menu").first, 6);
  for (int slot = 1; slot <= 7; ++slot)
    EXPECT_EQ(FindOnScreen(MainMenuTexts[slot]).first, 7 + slot) << slot;
  EXPECT_FALSE(ScreenContains("hi"));
  const std::string sent = CallerReceived();
  const std::size_t ended = sent.find("Sysop ended chat at 12:02:40");
  ASSERT_NE(ended, std::string::npos) << sent;
  const std::string head = Cls() + Nl(2) + Centred(minutes, 10) + Line(SeparatorLine, 15) +
                           Nl() + Centred("Quintaro Main Selection Menu", 12) + Nl() +
                           Centred(MainMenuTexts[1], 9);
  EXPECT_NE(sent.find(head, ended), std::string::npos) << sent.substr(ended);
}

TEST_F(MainMenuTest, MenuComesBackAfterAStoreFunctionReturns) {
  KeyboardPush("2");  // no quick-list file here: reported, then back to the menu
  KeyboardPush("7");
  EXPECT_NE(RunUntilEnd([] { MainMenu({}); }), KitReturned);
  // The 7 was read by the menu shown again, whose quit cleared it.
  EXPECT_FALSE(ScreenContains("Quintaro Main Selection Menu"));
  EXPECT_EQ(KeyboardRead(), "");
}

TEST_F(MainMenuTest, ItemsOneAndTwoRunTheProductBrowserAndTheQuickList) {
  DoorInfo.UpperCaseInput = 1;
  std::ofstream("QUINTARO.DAT", std::ios::binary) << "R#001\r\n<<< A Product >>>\r\nSimpre\r\n";
  std::ofstream("QUILIST.DAT", std::ios::binary) << "7\r\n<<< A >>>\r\nPut_Pause\r\n";
  struct Case {
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {"1q", "Press < M > For Next Product Or < Q > To Quit! q"},
      {"2q", "Item Number 7"},
      {"\rq", "<<< A Product >>>"},  // the bar starts on item 1
  };
  for (const Case& c : cases) {
    KeyboardPush(c.keys);
    EXPECT_EQ(RunUntilEnd([] { MainMenuOnce(); }), KitReturned) << c.keys;
    EXPECT_TRUE(ScreenContains(c.shown)) << c.keys << "\n" << ScreenText();
    EXPECT_FALSE(ScreenContains("Quintaro Main Selection Menu")) << c.keys;
  }
}

}  // namespace
