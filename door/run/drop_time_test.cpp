// The caller's time limit set by the readers: minute of the day across midnight,
// an allowance of a day or more, and an allowance below zero.
#include "door/dos/clock.h"
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/time_left.h"

namespace {

std::string LocalDoorSysWithMinutes(const std::string& minutes) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  lines[18] = minutes;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

TEST_F(DoorRunTest, TimeUpMinuteCountsAcrossMidnight) {
  struct Case {
    double clock;
    const char* minutes;
    float timeUpMinute, timeLeft;
  };
  const Case cases[] = {
      {23 * 3600 + 30 * 60, "60", 30, 60},
      {23 * 3600 + 30 * 60 + 59, "30", 1440, 30},  // exactly midnight is not above 1440
      {12 * 3600, "45", 765, 45},
  };
  for (const Case& c : cases) {
    ClockSetManual(c.clock);
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysWithMinutes(c.minutes)), KitReturned);
    EXPECT_EQ(DoorInfo.TimeUpMinute, c.timeUpMinute) << c.clock;
    EXPECT_EQ(DoorInfo.TimeLeft, c.timeLeft) << c.clock;
    EXPECT_EQ(DoorInfo.TimeLongAllowance, 0);
  }
}

TEST_F(DoorRunTest, LongAllowanceNeverEndsTheRunEarly) {
  ClockSetManual(12 * 3600);
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysWithMinutes("2000")), KitReturned);
  EXPECT_EQ(DoorInfo.TimeLongAllowance, 1);
  EXPECT_EQ(DoorInfo.TimeUpMinute, 720 + 2000 - 1440);  // kept, but not used
  EXPECT_EQ(DoorInfo.TimeLeft, 2000);
  DoorInfo.ExitLine1Color = -1;
  // A line of output checks the time; with a day's allowance it must not end the run.
  EXPECT_EQ(RunUntilEnd([] { PrintLine("Welcome", 0, 1, 10); }), KitReturned);
  ClockAdvance(25 * 3600.0);  // over a day later, past midnight twice
  int left = 0;
  MinutesLeft(left);
  EXPECT_EQ(left, 2000 - 25 * 60);
}

TEST_F(DoorRunTest, NegativeAllowanceMeansNoTimeLeftNotADay) {
  ClockSetManual(12 * 3600);
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysWithMinutes("-10")), KitReturned);
  EXPECT_EQ(DoorInfo.MinutesAllowed, 0);
  EXPECT_EQ(DoorInfo.TimeLeft, 0);
}
