// The sysop's extended keys: the toggles as the status rows show them, and F8.
#include <string>
#include <vector>

#include "door/dos/keyboard.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/status_line.h"
#include "door/terminal/sysop_key.h"

namespace {

std::string Extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

class SysopKeyTest : public KitTest {
 protected:
  static std::string Toggles() { return ScreenRow(24).substr(39, 4); }
  static std::string ExitFlags() { return ScreenRow(25).substr(67, 11); }
};

TEST_F(SysopKeyTest, F4TwiceFlipsThePageBell) {
  StartLocalRun();
  DoorInfo.PageBell = -1;
  StatusLine();
  EXPECT_EQ(Toggles(), "(B) ");
  SysopKey(Extended(ScanF4));
  EXPECT_EQ(DoorInfo.PageBell, 0);
  EXPECT_EQ(Toggles(), "()  ");
  SysopKey(Extended(ScanF4));
  EXPECT_EQ(DoorInfo.PageBell, -1);
  EXPECT_EQ(Toggles(), "(B) ");
}

TEST_F(SysopKeyTest, F7FlipsTheCallerAlarm) {
  StartLocalRun();
  SysopKey(Extended(ScanF7));
  EXPECT_EQ(DoorInfo.CallerAlarm, -1);
  EXPECT_EQ(Toggles(), "(A) ");
}

TEST_F(SysopKeyTest, AltXThenAltNReplacesTheXByTheN) {
  StartLocalRun();
  SysopKey(Extended(ScanAltX));
  EXPECT_EQ(DoorInfo.ExitToDosFlag, -1);
  EXPECT_EQ(ExitFlags(), "12:00X12:00");
  SysopKey(Extended(ScanAltN));
  EXPECT_EQ(DoorInfo.SysopNextFlag, -1);
  EXPECT_EQ(DoorInfo.ExitToDosFlag, 0);
  EXPECT_EQ(ExitFlags(), "12:00N12:00");
  SysopKey(Extended(ScanAltN));
  EXPECT_EQ(DoorInfo.SysopNextFlag, 0);
  EXPECT_EQ(ExitFlags(), "12:00 12:00");
}

TEST_F(SysopKeyTest, FlagsOtherThanOnAndOffStayAsTheyAre) {
  struct Case {
    int scanCode;
    float DoorInfoRecord::*flag;
  };
  const std::vector<Case> cases = {{ScanF4, &DoorInfoRecord::PageBell},
                                   {ScanF7, &DoorInfoRecord::CallerAlarm},
                                   {ScanAltX, &DoorInfoRecord::ExitToDosFlag},
                                   {ScanAltN, &DoorInfoRecord::SysopNextFlag}};
  StartLocalRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanCode);
    DoorInfo.*c.flag = 1;
    SysopKey(Extended(c.scanCode));
    EXPECT_EQ(DoorInfo.*c.flag, 1);
  }
}

TEST_F(SysopKeyTest, OtherKeysDoNothing) {
  StartLocalRun();
  for (const std::string& key : {Extended(59), Extended(ScanF10), std::string("a"),
                                 std::string(1, '\0')}) {
    SysopKey(key);
  }
  EXPECT_EQ(DoorInfo.PageBell, 0);
  EXPECT_EQ(DoorInfo.CallerAlarm, 0);
  EXPECT_EQ(ScreenRowTrimmed(24), "") << "nothing redrawn";
}

TEST_F(SysopKeyTest, F8SendsTheCallerBack) {
  StartRemoteRun(1);
  EXPECT_NE(RunUntilEnd([] { SysopKey(Extended(ScanF8)); }), KitReturned);
  auto at = FindOnScreen("Sysop requested you return to PCBoard.");
  ASSERT_NE(at.first, 0);
  EXPECT_EQ(at.first, 4);
  EXPECT_EQ(CellColour(at.first, at.second), 12);
  EXPECT_NE(CallerReceived().find("\r\n\r\n\r\n\x1b[0;1;31mSysop requested you return to "
                                  "PCBoard.\a\r\n"),
            std::string::npos);
}

TEST_F(SysopKeyTest, F8DuringInputEndsTheRun) {
  StartLocalRun();
  KeyboardPush("ab");
  KeyboardPushExtended(ScanF8);
  KeyboardPush("\r");
  EXPECT_NE(RunUntilEnd([] {
              int limit = 0;
              InputLine("", 0, limit, 14);
            }),
            KitReturned);
  EXPECT_TRUE(ScreenContains("Sysop requested you return to PCBoard."));
  EXPECT_EQ(KeyboardRead(), "\r");
}

}  // namespace
