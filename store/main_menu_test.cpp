// The main menu: its minutes line, its seven items written afresh each time,
// and the dispatch of the choice.
#include "store/main_menu.h"

#include <fstream>

#include "door/terminal/kit_test_fixture.h"
#include "store/separator_line.h"

namespace {

class MainMenuTest : public KitTest {
 public:
  int Run(const std::function<void()>& fn) { return RunUntilEnd(fn); }
  int Ends() const { return ProgramEnds(); }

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
  EXPECT_NE(RunUntilEnd(MainMenuOnce), KitReturned);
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

TEST_F(MainMenuTest, ItemsAreWrittenAgainAfterThePrinterMenuUsedTheSlots) {
  MenuItems[1] = "<1>......... Print Your Tagged Information To Local Printer   <";
  MenuItems[2] = "<2>......... Erase Your Tagged Information For This Session   <";
  MenuItems[3] = "<3>............. Quit This Menu And Return To The Main Menu   <";
  // Item 4 runs the message screens over the menu; the caller's bytes still
  // show what the menu drew. The message is dropped at once (subject, End, Q).
  StartRemoteRun();
  KeyboardPush("4");
  KeyboardPush("S\rEND\rQ");
  MainMenuOnce();
  std::string sent = CallerReceived();
  for (int slot = 1; slot <= 7; ++slot) {
    EXPECT_EQ(MenuItems[slot], MainMenuTexts[slot]);
    EXPECT_NE(sent.find(MainMenuTexts[slot]), std::string::npos) << "item " << slot;
  }
  EXPECT_EQ(sent.find("Print Your Tagged Information To Local Printer"), std::string::npos);
}

TEST_F(MainMenuTest, ChoiceByNumberOrBarRunsItsFunctionOrReturnsToTheMenu) {
  struct Case {
    std::vector<std::string> keys;
    int choice;
  };
  const Case cases[] = {
      {{"5", "3"}, 3},  // the printer menu's own 3 returns and stays the last choice
      {{"\r"}, 1},
      {{"+", "+", "\r", "Q", "\r"}, 3},  // the keyword search quits with Q
      // keys that choose nothing are passed over; the help's closing prompt takes Enter
      {{"8", "x", "6", "\r"}, 6},
  };
  for (const Case& c : cases) {
    for (const std::string& key : c.keys) KeyboardPush(key);
    EXPECT_EQ(RunUntilEnd(MainMenuOnce), KitReturned);
    EXPECT_EQ(MenuChoice, c.choice);
    EXPECT_EQ(KeyboardRead(), "");
  }
}

// Each quit ends the program, so each way to choose 7 is its own run.
void ExpectQuitAfterKeys(MainMenuTest& test, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) KeyboardPush(key);
  int ends = test.Ends();
  EXPECT_NE(test.Run(MainMenu), KitReturned);
  EXPECT_EQ(test.Ends(), ends + 1);
  EXPECT_EQ(MenuChoice, 7);
}

TEST_F(MainMenuTest, SevenQuitsTheStoreThroughTheDoorExit) {
  ExpectQuitAfterKeys(*this, {"7"});
  EXPECT_FALSE(ScreenContains("Quintaro Main Selection Menu"));  // the quit cleared it
}

TEST_F(MainMenuTest, BarWrapsFromTheFirstItemToQuit) { ExpectQuitAfterKeys(*this, {"-", "\r"}); }

TEST_F(MainMenuTest, MenuComesBackAfterAStoreFunctionReturns) {
  KeyboardPush("2");  // no quick-list file here: reported, then back to the menu
  KeyboardPush("7");
  EXPECT_NE(RunUntilEnd(MainMenu), KitReturned);
  EXPECT_EQ(MenuChoice, 7);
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
    EXPECT_EQ(RunUntilEnd(MainMenuOnce), KitReturned) << c.keys;
    EXPECT_TRUE(ScreenContains(c.shown)) << c.keys << "\n" << ScreenText();
    EXPECT_FALSE(ScreenContains("Quintaro Main Selection Menu")) << c.keys;
  }
}

}  // namespace
