// CALLINFO.BBS reader: 29 lines, speed codes as Wildcat and later BBSs write them.
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/terminal/door_info.h"

TEST_F(DoorRunTest, CallinfoReadsEveryField) {
  ConnectCom1();
  ASSERT_EQ(StartWithDropFile("CALLINFO.BBS", Lines(CallinfoLines())), KitReturned);
  EXPECT_EQ(DoorInfo.DropFileKind, "WILDCAT");
  EXPECT_EQ(DoorInfo.UserName, "MARY SMITH");
  EXPECT_EQ(DoorInfo.BaudRate, 2400);
  EXPECT_EQ(DoorInfo.UserCity.str(), "PORTLAND, OR            ");
  EXPECT_EQ(DoorInfo.UserSecurity, 50);
  EXPECT_EQ(DoorInfo.MinutesAllowed, 30);
  EXPECT_EQ(DoorInfo.GraphicsMode, 1);
  EXPECT_EQ(DoorInfo.UserPassword.str(), "HIDDEN      ");
  EXPECT_EQ(DoorInfo.UserRecordNumber, 812);
  EXPECT_EQ(DoorInfo.UserElapsedMinutes, 12);
  EXPECT_EQ(DoorInfo.TimeOnText.str(), "11:45");
  EXPECT_EQ(DoorInfo.LogonTime.str(), "11:33");
  EXPECT_EQ(DoorInfo.UserConferences.str(), "1 2 3" + std::string(45, ' '));
  EXPECT_EQ(DoorInfo.DownloadLimitK, 2048);
  EXPECT_EQ(DoorInfo.UserTotalDownloadBytes, 65536);
  EXPECT_EQ(DoorInfo.UserHomePhone.str(), "555-222-3333 ");
  EXPECT_EQ(DoorInfo.UserLastDateOn.str(), "12/24/26            ");
  EXPECT_EQ(DoorInfo.UserExpertFlag.str(), "Y");
  EXPECT_EQ(DoorInfo.UserProtocol.str(), "Z    ");
  EXPECT_EQ(DoorInfo.UserLastDirScan.str(), "12/20/26  ");
  EXPECT_EQ(DoorInfo.UserTimesOn, 17);
  EXPECT_EQ(DoorInfo.UserPageLength, 23);
  EXPECT_EQ(DoorInfo.CallinfoNumber3, 1);
  EXPECT_EQ(DoorInfo.UserUploads, 5);
  EXPECT_EQ(DoorInfo.UserDownloads, 6);
  EXPECT_EQ(DoorInfo.DataBits, 8);
  EXPECT_EQ(DoorInfo.ComPortNumber, 1);
  // closing assignments of this kind
  EXPECT_EQ(DoorInfo.PageBell, 0);
  EXPECT_EQ(DoorInfo.CallerAlarm, 0);
  EXPECT_EQ(DoorInfo.NodeNumber, 1);
  EXPECT_EQ(line.divisor(), 115200 / 2400);
}

TEST_F(DoorRunTest, CallinfoSpeedCodes) {
  struct Case {
    const char* code;
    int32_t baudRate;
  };
  const Case cases[] = {{"0", 2400}, {"1", 300},  {"2", 1200},  {"3", 9600},
                        {"4", 19200}, {"6", 38400}, {"5", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    if (c.baudRate != 1) ConnectCom1();
    std::vector<std::string> lines = CallinfoLines();
    lines[1] = c.code;
    ASSERT_EQ(StartWithDropFile("CALLINFO.BBS", Lines(lines)), KitReturned);
    EXPECT_EQ(DoorInfo.BaudRate, c.baudRate);
    EXPECT_EQ(DoorInfo.ComPortNumber, c.baudRate == 1 ? 0 : 1);
    TearDown();
    SetUp();
  }
}

TEST_F(DoorRunTest, CallinfoUnknownSpeedCodeOnARemoteCallEndsWithThePortError) {
  ConnectCom1();
  std::vector<std::string> lines = CallinfoLines();
  lines[1] = "9";
  EXPECT_NE(StartWithDropFile("CALLINFO.BBS", Lines(lines)), KitReturned);
  EXPECT_EQ(DoorInfo.BaudRate, 0);
  EXPECT_TRUE(ScreenContains("opening comm port"));
}

TEST_F(DoorRunTest, CallinfoLocalSevenBitNoviceMono) {
  std::vector<std::string> lines = CallinfoLines();
  lines[5] = "MONO";
  lines[18] = "NOVICE";
  lines[26] = "7";
  lines[27] = "LOCAL";
  lines[28] = "COM2";
  ASSERT_EQ(StartWithDropFile("CALLINFO.BBS", Lines(lines, "\n")), KitReturned);
  EXPECT_EQ(DoorInfo.BaudRate, 1);
  EXPECT_EQ(DoorInfo.ComPortNumber, 0);
  EXPECT_EQ(DoorInfo.GraphicsMode, 0);
  EXPECT_EQ(DoorInfo.UserExpertFlag.str(), "N");
  EXPECT_EQ(DoorInfo.DataBits, 7);
}
