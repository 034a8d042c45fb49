// The caller's time: minutes left until the minute of the day at which the time
// runs out (across midnight), the 5-3-1 warnings, the time-up exit, and minutes
// given for extra time and chat. A run allowed a day or more counts from the
// absolute clock, since its limit cannot be a minute of the day.
#include "door/terminal/time_left.h"

#include <cmath>

#include "door/dos/clock.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/output.h"
#include "door/terminal/run_end.h"

namespace {

constexpr int MinutesPerDay = 1440;

void KeepInDay(float& minuteOfDay) {
  if (minuteOfDay > MinutesPerDay) minuteOfDay -= MinutesPerDay;
}

struct TimeWarning {
  int minutes;
  const char* text;
};

const TimeWarning Warnings[] = {
    {5, "You have 5 minutes remaining."},
    {3, "You have 3 minutes remaining."},
    {1, "You have 1 minute remaining."},
};

}  // namespace

namespace {

// Minutes granted less the whole minutes gone since the start, on the absolute
// clock (across days).
double MinutesLeftSinceStart() {
  const double used = std::floor(ClockAbsoluteSeconds() / 60) -
                      std::floor(DoorInfo.TimeStartAbsolute / 60);
  return DoorInfo.MinutesAllowed + DoorInfo.CreditMinutes - used;
}

}  // namespace

void MinutesLeft(int& result) {
  if (DoorInfo.TimeLongAllowance == 1) {
    result = static_cast<int>(std::lround(MinutesLeftSinceStart()));
    return;
  }
  const double now = std::floor(ClockSeconds() / 60);
  double left = now <= DoorInfo.TimeUpMinute ? DoorInfo.TimeUpMinute - now
                                             : MinutesPerDay - now + DoorInfo.TimeUpMinute;
  // Both counts agree while time is left. Once the limit minute has gone by
  // without a check (a long send to a stalled caller), the minute of the day
  // wraps round to nearly a day: the time is up instead.
  const double sinceStart = MinutesLeftSinceStart();
  if (DoorInfo.TimeStartAbsolute > 0 && sinceStart <= 0) left = sinceStart;
  result = static_cast<int>(std::lround(left));
}

int RefreshTimeLeft() {
  int left = 0;
  MinutesLeft(left);
  DoorInfo.TimeLeft = static_cast<float>(left);
  return left;
}

void TimeWarnings(int minutesLeft) {
  // The time-up notice and the exit's own output come back here: act once.
  if (DoorInfo.Run >= RunState::TimeUp) return;
  for (const TimeWarning& warning : Warnings) {
    if (minutesLeft != warning.minutes || DoorInfo.TimeWarningStage == warning.minutes)
      continue;
    DoorInfo.TimeWarningStage = warning.minutes;
    NewLines(1);
    PrintLine(warning.text, 1, 1, 12);
  }
  if (minutesLeft <= 0) {
    RaiseRunState(RunState::TimeUp);
    LogDoorEvent("Time up: the caller's time ran out, the run ends");
    NewLines(2);
    PrintLine("Sorry, but your time is up!", 1, 1, 12);
    EndDoorRun();
  }
}

bool TimeWarningDue(int minutesLeft) {
  if (DoorInfo.Run >= RunState::TimeUp) return false;
  if (minutesLeft <= 0) return true;
  for (const TimeWarning& warning : Warnings)
    if (minutesLeft == warning.minutes && DoorInfo.TimeWarningStage != warning.minutes)
      return true;
  return false;
}

void AddMinutes(int minutes) {
  DoorInfo.CreditMinutes += minutes;
  DoorInfo.TimeUpMinute += minutes;
  KeepInDay(DoorInfo.TimeUpMinute);
}

void CreditChatTime(double startSecond) {
  double now = std::floor(ClockSeconds());
  if (startSecond > now) now += 86400;  // the chat went past midnight
  const int minutes = static_cast<int>(std::floor((now - startSecond) / 60));
  DoorInfo.TimeUpMinute += minutes;
  KeepInDay(DoorInfo.TimeUpMinute);
  DoorInfo.CreditMinutes += minutes;
}
