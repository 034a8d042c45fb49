#include "door/dos/clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ClockTest : public ::testing::Test {};

TEST_F(ClockTest, SettingWithDateGivesTimeDateAndWeekday) {
  ASSERT_TRUE(ClockSet("2024-02-29T13:45:07"));
  EXPECT_EQ(ClockDateText(), "02-29-2024");
  EXPECT_EQ(ClockWeekday(), 4);  // a Thursday
  EXPECT_EQ(ClockHour(), 13);
  EXPECT_NEAR(ClockSeconds(), 13 * 3600 + 45 * 60 + 7, 1.0);
  EXPECT_EQ(ClockTimeText().substr(0, 5), "13:45");
  EXPECT_DOUBLE_EQ(ClockSpeed(), 1);
}

TEST_F(ClockTest, SettingWithoutDateKeepsTodayAndTakesTheSpeed) {
  ASSERT_TRUE(ClockSet("23:59:30*20"));
  EXPECT_DOUBLE_EQ(ClockSpeed(), 20);
  EXPECT_NEAR(ClockSeconds(), 86370, 5);
  ASSERT_TRUE(ClockSet("06:00:00*2.5"));
  EXPECT_DOUBLE_EQ(ClockSpeed(), 2.5);
}

TEST_F(ClockTest, BadSettingsAreRefusedAndLeaveTheClockAlone) {
  ASSERT_TRUE(ClockSet("2030-01-01T10:00:00"));
  const char* bad[] = {
      "",          "10:00",    "10:00:00:00", "24:00:00",  "12:60:00",   "12:00:60",
      "1:00:00",   "ab:cd:ef", "12:00:00*",   "12:00:00*0", "12:00:00*-3", "12:00:00*x",
      "12:00:00 ", "2023-02-29T12:00:00",      "2023-13-01T12:00:00",   "2023-1-01T12:00:00",
      "2023-01-01 12:00:00",   "T12:00:00",  "12:00:00*nan", "12:00:00*inf",
  };
  for (const char* setting : bad) EXPECT_FALSE(ClockSet(setting)) << '"' << setting << '"';
  EXPECT_EQ(ClockDateText(), "01-01-2030");
}

TEST_F(ClockTest, StartFromSettingTakesItsMomentAndFallsBackOnBadForms) {
  const ClockSetting good = ReadClockSetting("2001-09-08T07:06:05*3");
  EXPECT_TRUE(good.given && good.valid);
  ClockStart(good);
  EXPECT_EQ(ClockDateText(), "09-08-2001");
  EXPECT_DOUBLE_EQ(ClockSpeed(), 3);

  const ClockSetting bad = ReadClockSetting("7 o'clock");
  EXPECT_TRUE(bad.given);
  EXPECT_FALSE(bad.valid);
  ClockStart(bad);
  EXPECT_DOUBLE_EQ(ClockSpeed(), 1);
  EXPECT_NE(ClockDateText(), "09-08-2001");

  ClockStart(ClockSetting{});
  EXPECT_FALSE(ReadClockSetting("").given);
  EXPECT_TRUE(ReadClockSetting("").valid);
  EXPECT_DOUBLE_EQ(ClockSpeed(), 1);
}

TEST_F(ClockTest, FrozenClockAdvancesAcrossMidnightWithDateAndWeekday) {
  ASSERT_TRUE(ClockSet("2023-12-31T08:00:00"));
  ClockSetManual(86400 - 10);
  EXPECT_TRUE(ClockIsFrozen());
  EXPECT_DOUBLE_EQ(ClockSpeed(), 0);
  EXPECT_EQ(ClockTimeText(), "23:59:50");
  EXPECT_EQ(ClockWeekday(), 0);  // Sunday
  double before = ClockAbsoluteSeconds();
  ClockAdvance(25);
  EXPECT_EQ(ClockTimeText(), "00:00:15");
  EXPECT_DOUBLE_EQ(ClockSeconds(), 15);
  EXPECT_EQ(ClockDateText(), "01-01-2024");
  EXPECT_EQ(ClockWeekday(), 1);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds() - before, 25);
}

TEST_F(ClockTest, FrozenClockDoesNotMoveByItselfNorBackwards) {
  ClockSetManual(12 * 3600 + 0.5);
  double at = ClockAbsoluteSeconds();
  ClockAdvance(-100);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), at);
  EXPECT_DOUBLE_EQ(ClockSeconds(), 12 * 3600 + 0.5);
  EXPECT_DOUBLE_EQ(ClockRealSecondsUntil(at + 60), 0);  // nothing waits on it
}

TEST_F(ClockTest, RealSecondsUntilADeadlineFollowTheSpeed) {
  ASSERT_TRUE(ClockSet("10:00:00*20"));
  double now = ClockAbsoluteSeconds();
  EXPECT_NEAR(ClockRealSecondsUntil(now + 60), 3.0, 0.05);
  EXPECT_DOUBLE_EQ(ClockRealSecondsUntil(now - 1), 0);
  EXPECT_FALSE(ClockIsFrozen());
}

TEST_F(ClockTest, ManualTimeIsTakenModuloADay) {
  ClockSetManual(86400 + 30);
  EXPECT_DOUBLE_EQ(ClockSeconds(), 30);
  ClockSetManual(-30);
  EXPECT_DOUBLE_EQ(ClockSeconds(), 86370);
}

}  // namespace
