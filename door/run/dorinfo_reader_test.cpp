// DORINFO1.DEF reader: 12 lines; speed-line and graphics forms of real BBSs.
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/terminal/door_info.h"

TEST_F(DoorRunTest, DorinfoReadsEveryField) {
  ConnectCom1();
  ASSERT_EQ(StartWithDropFile("DORINFO1.DEF", Lines(DorinfoLines())), KitReturned);
  EXPECT_EQ(DoorInfo.DropFileKind, "RBBS");
  EXPECT_EQ(DoorInfo.ComPortNumber, 1);
  EXPECT_EQ(DoorInfo.BaudRate, 2400);
  EXPECT_EQ(DoorInfo.DataBits, 8);
  EXPECT_EQ(DoorInfo.UserName, "PETER PAN");
  EXPECT_EQ(DoorInfo.UserCity.str(), "NEVERLAND, NV           ");
  EXPECT_EQ(DoorInfo.GraphicsMode, 1);
  EXPECT_EQ(DoorInfo.UserSecurity, 30);
  EXPECT_EQ(DoorInfo.MinutesAllowed, 40);
  EXPECT_EQ(DoorInfo.SysopName, "Sam Sysop");  // from the configuration, not lines 2-3
  EXPECT_EQ(DoorInfo.NodeNumber, 1);
  EXPECT_EQ(DoorInfo.PageBell, 0);
  EXPECT_EQ(line.divisor(), 115200 / 2400);
}

TEST_F(DoorRunTest, DorinfoSpeedLineForms) {
  struct Case {
    const char* speedLine;
    int32_t baudRate;
    float dataBits;
  };
  const Case cases[] = {
      {"2400 BAUD,N,8,1", 2400, 8},
      {"2400 BAUD,E,7,1", 2400, 7},
      {"38400", 38400, 8},                  // a bare number
      {"19200 BAUD-R,N,8,1 ARQ", 19200, 8},  // other words after the blank
      {"9600 BPS", 9600, 8},
      {"1200 BAUD-R,E,7,1", 1200, 7},
      {"0 BAUD,N,8,1", 1, 8},               // speed 0: a local call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speedLine);
    if (c.baudRate != 1) ConnectCom1();
    std::vector<std::string> lines = DorinfoLines();
    lines[4] = c.speedLine;
    ASSERT_EQ(StartWithDropFile("DORINFO1.DEF", Lines(lines)), KitReturned);
    EXPECT_EQ(DoorInfo.BaudRate, c.baudRate);
    EXPECT_EQ(DoorInfo.DataBits, c.dataBits);
    if (c.baudRate == 1) {
      EXPECT_EQ(DoorInfo.ComPortNumber, 0);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(DoorRunTest, DorinfoAnyNonZeroGraphicsMeansAnsi) {
  struct Case {
    const char* graphics;
    float mode;
  };
  const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 1}, {"-1", 1}, {"X", 0}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = DorinfoLines();
    lines[4] = "0 BAUD,N,8,1";
    lines[9] = c.graphics;
    ASSERT_EQ(StartWithDropFile("DORINFO1.DEF", Lines(lines, "\n")), KitReturned) << c.graphics;
    EXPECT_EQ(DoorInfo.GraphicsMode, c.mode) << c.graphics;
  }
}
