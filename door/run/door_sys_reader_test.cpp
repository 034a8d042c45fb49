// DOOR.SYS reader: 30 lines, as BBSs on DOS and on Linux write them.
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/terminal/door_info.h"

TEST_F(DoorRunTest, DoorSysReadsEveryFieldWithEitherLineEnd) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    ConnectCom1();
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(DoorSysLines(), end)), KitReturned);
    EXPECT_EQ(DoorInfo.ComPortNumber, 1);
    EXPECT_EQ(DoorInfo.BaudRate, 2400);
    EXPECT_EQ(DoorInfo.DataBits, 8);
    EXPECT_EQ(DoorInfo.NodeNumber, 2);
    EXPECT_EQ(DoorInfo.ScreenDisplayFlag, 0);  // "Y" reads as 0 on line 6
    EXPECT_EQ(DoorInfo.PageBell, -1);          // and as on for the page bell
    EXPECT_EQ(DoorInfo.UserName, "JOHN DOE");
    EXPECT_EQ(DoorInfo.UserCity.str(), "SPRINGFIELD, IL         ");
    EXPECT_EQ(DoorInfo.UserHomePhone.str(), "555 123-4567 ");
    EXPECT_EQ(DoorInfo.UserBusinessPhone.str(), "555 765-4321 ");
    EXPECT_EQ(DoorInfo.UserPassword.str(), "SECRET      ");
    EXPECT_EQ(DoorInfo.UserSecurity, 110);
    EXPECT_EQ(DoorInfo.UserTimesOn, 42);
    EXPECT_EQ(DoorInfo.UserLastDateOn.str(), "12/24/26            ");
    EXPECT_EQ(DoorInfo.MinutesAllowed, 60);
    EXPECT_EQ(DoorInfo.GraphicsMode, 1);
    EXPECT_EQ(DoorInfo.UserExpertFlag.str(), "N");
    EXPECT_EQ(DoorInfo.UserConferences.str(), "1" + std::string(49, ' '));  // an item ends at the comma
    EXPECT_EQ(DoorInfo.UserLastConference, 2);  // ... and the rest of line 22 follows
    EXPECT_EQ(line.divisor(), 115200 / 2400);
    TearDown();
    SetUp();
  }
}

TEST_F(DoorRunTest, DoorSysTransferFields) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  lines[21] = "ABC";
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(lines)), KitReturned);
  EXPECT_EQ(DoorInfo.UserConferences.str(), "ABC" + std::string(47, ' '));
  EXPECT_EQ(DoorInfo.UserLastConference, 4);
  EXPECT_EQ(DoorInfo.UserExpiryText.str(), "12/31/99  ");
  EXPECT_EQ(DoorInfo.UserRecordNumber, 57);
  EXPECT_EQ(DoorInfo.UserProtocol.str(), "Z    ");
  EXPECT_EQ(DoorInfo.UserUploads, 3);
  EXPECT_EQ(DoorInfo.UserDownloads, 4);
  EXPECT_EQ(DoorInfo.UserTotalDownloadBytes, 123456);
  EXPECT_EQ(DoorInfo.DownloadLimitK, 1024);
}

TEST_F(DoorRunTest, DoorSysPortAndSpeedForms) {
  struct Case {
    const char* port;
    const char* speed;
    const char* locked;
    int32_t baudRate;
    float portNumber;
  };
  const Case cases[] = {
      {"COM0:", "2400", "Y", 1, 0},   // local stays local
      {"COM0", "2400", "N", 1, 0},    // without the colon
      {"COM1", "2400", "N", 2400, 1},
      {"COM1:", "57600", "N", 57600, 1},
      {"COM1:", "2400", "Y", 19200, 1},  // locked port speed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " " + c.speed + " " + c.locked);
    if (c.baudRate != 1) ConnectCom1();
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = c.port;
    lines[1] = c.speed;
    lines[4] = c.locked;
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(lines)), KitReturned);
    EXPECT_EQ(DoorInfo.BaudRate, c.baudRate);
    EXPECT_EQ(DoorInfo.ComPortNumber, c.portNumber);
    TearDown();
    SetUp();
  }
}

TEST_F(DoorRunTest, DoorSysNameWithACommaShiftsTheCity) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  lines[9] = "DOE, JOHN";
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(lines)), KitReturned);
  EXPECT_EQ(DoorInfo.UserName, "DOE");
  EXPECT_EQ(DoorInfo.UserCity.str(), " JOHN                   ");
  EXPECT_EQ(DoorInfo.UserHomePhone.str(), "SPRINGFIELD  ");
}

TEST_F(DoorRunTest, DoorSysLaterLinesAreNotRead) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  lines[21] = "ABC";  // no comma: every line keeps its place
  for (int extra = 31; extra <= 52; ++extra) lines.push_back("EXTRA " + std::to_string(extra));
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(lines)), KitReturned);
  EXPECT_EQ(DoorInfo.DownloadLimitK, 1024);
}
