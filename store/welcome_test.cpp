// The welcome screen: greeting by the hour of the door's clock, the name without
// its leading blanks, the banner blocks centred in their three colours.
#include "store/welcome.h"

#include "door/terminal/kit_test_fixture.h"
#include "store/vendor_settings.h"

namespace {

class WelcomeTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    StartLocalRun();
    // A whole day left, so the greeting hour never runs into a time warning.
    DoorInfo.TimeUpMinute = 1440;
  }
};

struct GreetingCase {
  int hour, minute;
  const char* expected;
};

TEST_F(WelcomeTest, GreetsByTheHourOfTheClock) {
  const GreetingCase cases[] = {
      {11, 59, "Good Morning, TEST CALLER"},   {12, 0, "Good AfterNoon, TEST CALLER"},
      {17, 59, "Good AfterNoon, TEST CALLER"}, {18, 0, "Good Evening, TEST CALLER"},
      {0, 30, "Good Morning, TEST CALLER"},
  };
  for (const GreetingCase& c : cases) {
    VideoReset();
    ClockSetManual(c.hour * 3600.0 + c.minute * 60.0);
    DoorInfo.TimeUpMinute = c.hour * 60 + c.minute + 30;
    ShowWelcome(0);
    EXPECT_EQ(ScreenRowTrimmed(2), c.expected) << c.hour << ":" << c.minute;
  }
}

TEST_F(WelcomeTest, GreetsTheNameWithoutItsLeadingBlanks) {
  DoorInfo.UserName = "   ANNA BELL";
  ShowWelcome(0);
  EXPECT_EQ(ScreenRowTrimmed(2), "Good AfterNoon, ANNA BELL");
}

TEST_F(WelcomeTest, ShowsFourBannerBlocksCentredInWhiteBlueRed) {
  ShowWelcome(0);
  const int widths[4] = {50, 61, 30, 25};
  const int colours[3] = {15, 9, 12};
  for (int block = 0; block < 4; ++block) {
    int firstRow = 4 + block * 4;  // greeting on row 2, an empty row before each block
    EXPECT_EQ(ScreenRowTrimmed(firstRow - 1), "") << "block " << block + 1;
    int column = (80 - widths[block]) / 2;
    for (int line = 0; line < 3; ++line) {
      int row = firstRow + line;
      std::string text = ScreenRowTrimmed(row);
      EXPECT_EQ(text.size(), static_cast<size_t>(column - 1 + widths[block]))
          << "row " << row;
      EXPECT_EQ(text.find_first_not_of(' '), static_cast<size_t>(column - 1)) << "row " << row;
      EXPECT_EQ(CellColour(row, column), colours[line]) << "row " << row;
      EXPECT_EQ(CellColour(row, column + widths[block] - 1), colours[line]) << "row " << row;
    }
  }
}

TEST_F(WelcomeTest, EndsWithTitleAndNoticeThenPauses) {
  double before = ClockAbsoluteSeconds();
  ShowWelcome(5);
  EXPECT_GE(ClockAbsoluteSeconds() - before, 5.0);
  auto title = FindOnScreen("Vorlane Store (Quintaro) Local Version");
  ASSERT_EQ(title.first, 21);
  EXPECT_EQ(title.second, (80 - 38) / 2);
  EXPECT_EQ(CellColour(21, title.second), 10);
  auto notice = FindOnScreen(NoticeLine);
  EXPECT_EQ(notice.first, 22);
  EXPECT_EQ(CellColour(22, notice.second), 15);
}

}  // namespace
