// The caller's time: minutes left across midnight, the warnings, the time-up
// exit, and minutes credited for extra time and chat.
#include <string>

#include "door/dos/clock.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/output.h"
#include "door/terminal/time_left.h"

namespace {

using TimeLeftTest = KitTest;

double At(int hours, int minutes, int seconds = 0) {
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST_F(TimeLeftTest, MinutesLeftCountsAcrossMidnight) {
  struct Case {
    float timeUpMinute;
    double clock;
    int left;
  };
  const Case cases[] = {
      {30, At(23, 50), 40},      {30, At(0, 10), 20},       {780, At(12, 0), 60},
      {780, At(12, 59, 59), 1},  {780, At(13, 0), 0},       {1440, At(23, 59, 59), 1},
      {0, At(23, 0), 60},        {1440, At(0, 0), 1440},    {720, At(12, 0, 30), 0},
  };
  for (const Case& c : cases) {
    ClockSetManual(c.clock);
    DoorInfo.TimeUpMinute = c.timeUpMinute;
    int left = -999;
    MinutesLeft(left);
    EXPECT_EQ(left, c.left) << "limit " << c.timeUpMinute << " clock " << c.clock;
  }
}

TEST_F(TimeLeftTest, LongAllowanceCountsFromTheAbsoluteClock) {
  ClockSetManual(At(23, 0));
  DoorInfo.TimeLongAllowance = 1;
  DoorInfo.MinutesAllowed = 2000;
  DoorInfo.TimeStartAbsolute = ClockAbsoluteSeconds();
  DoorInfo.TimeUpMinute = 0;  // meaningless for such a run
  int left = 0;
  MinutesLeft(left);
  EXPECT_EQ(left, 2000);
  ClockAdvance(90 * 60 + 30);  // past midnight
  MinutesLeft(left);
  EXPECT_EQ(left, 1910);
  AddMinutes(5);
  MinutesLeft(left);
  EXPECT_EQ(left, 1915);
}

// A run whose limit minute went by while nothing checked (output to a stalled
// caller) must find its time up, not a new day of it.
TEST_F(TimeLeftTest, LimitMinutePassedUnseenIsTimeUpNotADay) {
  ClockSetManual(At(12, 0));
  DoorInfo.MinutesAllowed = 3;
  DoorInfo.TimeUpMinute = 723;
  DoorInfo.TimeStartAbsolute = ClockAbsoluteSeconds();
  int left = 0;
  MinutesLeft(left);
  EXPECT_EQ(left, 3);
  ClockAdvance(150);
  MinutesLeft(left);
  EXPECT_EQ(left, 1) << "both counts agree while time is left";
  ClockAdvance(6 * 60);  // 12:08:30, five minutes past the limit
  MinutesLeft(left);
  EXPECT_EQ(left, -5);
  AddMinutes(10);  // extra time given afterwards counts again
  MinutesLeft(left);
  EXPECT_EQ(left, 5);
}

TEST_F(TimeLeftTest, EachWarningOnceInLightRedWithBell) {
  StartRemoteRun(1);
  DoorInfo.TimeUpMinute = 12 * 60 + 5;  // 5 minutes left at noon
  PrintLine("first", 0, 1, 7);
  PrintLine("second", 0, 1, 7);
  EXPECT_EQ(Occurrences(ScreenText(), "You have 5 minutes remaining."), 1);
  EXPECT_EQ(DoorInfo.TimeWarningStage, 5);
  EXPECT_EQ(DoorInfo.TimeLeft, 5);
  auto [row, column] = FindOnScreen("You have 5 minutes remaining.");
  EXPECT_EQ(CellColour(row, column), 12);
  // Before the line that triggered it on both screens, with no blank row
  // between them; the line is then in its own colour again on both.
  EXPECT_EQ(row, 2);
  EXPECT_EQ(ScreenRowTrimmed(3), "first");
  EXPECT_EQ(CellColour(3, 1), 7);
  EXPECT_EQ(ScreenRowTrimmed(4), "second");
  const std::string received = CallerReceived();
  EXPECT_EQ(received.substr(0, 64),
            "\x1b[0;37m\r\n\x1b[0;1;31mYou have 5 minutes remaining.\a\r\n\x1b[0;37mfirst\r\n");

  const std::pair<int, const char*> later[] = {{3, "You have 3 minutes remaining."},
                                               {1, "You have 1 minute remaining."}};
  for (auto [minutes, text] : later) {
    ClockSetManual(At(12, 5 - minutes));
    PrintLine("more", 0, 1, 7);
    PrintLine("more", 0, 1, 7);
    EXPECT_EQ(Occurrences(ScreenText(), text), 1) << text;
    EXPECT_EQ(DoorInfo.TimeWarningStage, minutes);
  }
}

TEST_F(TimeLeftTest, AMinuteWithoutOutputGetsNoWarning) {
  StartLocalRun();
  DoorInfo.TimeUpMinute = 12 * 60 + 6;
  PrintLine("6 left", 0, 1, 7);
  ClockAdvance(120);
  PrintLine("4 left", 0, 1, 7);
  EXPECT_FALSE(ScreenContains("remaining"));
  ClockAdvance(60);
  PrintLine("3 left", 0, 1, 7);
  EXPECT_FALSE(ScreenContains("You have 5 minutes remaining."));
  EXPECT_TRUE(ScreenContains("You have 3 minutes remaining."));
}

TEST_F(TimeLeftTest, ExtraMinutesBringAWarningBack) {
  StartLocalRun();
  DoorInfo.TimeUpMinute = 12 * 60 + 3;
  PrintLine("x", 0, 1, 7);
  AddMinutes(2);
  PrintLine("x", 0, 1, 7);
  EXPECT_EQ(Occurrences(ScreenText(), "You have 3 minutes remaining."), 1);
  EXPECT_EQ(Occurrences(ScreenText(), "You have 5 minutes remaining."), 1);
}

TEST_F(TimeLeftTest, NoWarningsOnceTheExitRuns) {
  StartLocalRun();
  DoorInfo.Run = RunState::Exiting;
  for (int minutes : {5, 3, 1, 0, -4}) {
    int ended = RunUntilEnd([&] { TimeWarnings(minutes); });
    EXPECT_EQ(ended, KitReturned) << minutes;
  }
  EXPECT_EQ(ScreenText(), std::string(25, '\n'));
  EXPECT_EQ(DoorInfo.TimeWarningStage, 0);
}

TEST_F(TimeLeftTest, AddMinutesWrapsPastMidnight) {
  struct Case {
    float before;
    int minutes;
    float after;
  };
  const Case cases[] = {{1430, 20, 10}, {1420, 20, 1440}, {600, 15, 615}, {10, -5, 5}};
  for (const Case& c : cases) {
    DoorInfo.TimeUpMinute = c.before;
    DoorInfo.CreditMinutes = 1;
    AddMinutes(c.minutes);
    EXPECT_EQ(DoorInfo.TimeUpMinute, c.after) << c.before << " + " << c.minutes;
    EXPECT_EQ(DoorInfo.CreditMinutes, 1 + c.minutes);
  }
}

TEST_F(TimeLeftTest, CreditChatTimeGivesWholeMinutes) {
  struct Case {
    double start, end;
    float timeUpBefore;
    int minutes;
  };
  const Case cases[] = {
      {At(23, 59, 30), At(0, 1, 40), 1439, 2},  // across midnight
      {At(12, 0), At(12, 2, 59), 800, 2},
      {At(12, 0), At(12, 0, 59), 800, 0},
      {At(10, 0), At(11, 0), 1430, 60},
  };
  for (const Case& c : cases) {
    ClockSetManual(c.end);
    DoorInfo.TimeUpMinute = c.timeUpBefore;
    DoorInfo.CreditMinutes = 0;
    CreditChatTime(c.start);
    float expected = c.timeUpBefore + c.minutes;
    if (expected > 1440) expected -= 1440;
    EXPECT_EQ(DoorInfo.CreditMinutes, c.minutes) << c.start;
    EXPECT_EQ(DoorInfo.TimeUpMinute, expected) << c.start;
  }
}

}  // namespace
