// The door's clock. Door time is kept as "absolute door seconds": local days
// since 1970-01-01 times 86400 plus the seconds since local midnight, so the
// time of day, the date and the weekday all follow from one number and every
// count runs across midnight. The clock is an anchor (a door moment and the
// steady real time it was taken at) and a speed; a frozen test clock has speed 0
// and moves only through ClockAdvance.
#include "door/dos/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr double SecondsPerDay = 86400;

struct DoorClock {
  double anchorDoor = 0;       // absolute door seconds at the anchor
  double anchorReal = 0;       // steady real seconds at the anchor
  double speed = 1;            // door seconds per real second; 0 = frozen
  bool started = false;
};

DoorClock doorClock;
unsigned changes = 0;  // sets and advances, so a waiter can tell the clock moved

double RealNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Local date and time now, as absolute door seconds.
double LocalWallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  using namespace std::chrono;
  sys_days day = year_month_day{year{local.tm_year + 1900}, month(local.tm_mon + 1),
                                std::chrono::day(local.tm_mday)};
  double secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return day.time_since_epoch().count() * SecondsPerDay + secondOfDay + now.tv_nsec / 1e9;
}

void StartReal() {
  doorClock = DoorClock{LocalWallSeconds(), RealNow(), 1, true};
}

double Now() {
  if (!doorClock.started) StartReal();
  return doorClock.anchorDoor + (RealNow() - doorClock.anchorReal) * doorClock.speed;
}

// Days since 1970-01-01 of the door's current day.
long DayNumber() { return static_cast<long>(std::floor(Now() / SecondsPerDay)); }

std::chrono::year_month_day CurrentDate() {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{DayNumber()}}};
}

// Reads exactly `digits` decimal digits at text[pos]; false when they are not.
bool ReadNumber(const std::string& text, size_t& pos, int digits, int& value) {
  if (pos + digits > text.size()) return false;
  value = 0;
  for (int i = 0; i < digits; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += digits;
  return true;
}

bool Expect(const std::string& text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "[YYYY-MM-DDT]HH:MM:SS[*N]" into a door moment and a speed.
bool ParseSetting(const std::string& text, double& moment, double& speed) {
  size_t pos = 0;
  long day = static_cast<long>(std::floor(LocalWallSeconds() / SecondsPerDay));  // today
  if (text.find('T') != std::string::npos) {
    int y, m, d;
    if (!ReadNumber(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, m) ||
        !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, d) || !Expect(text, pos, 'T'))
      return false;
    using namespace std::chrono;
    year_month_day date{year{y}, month(m), std::chrono::day(d)};
    if (!date.ok()) return false;
    day = sys_days{date}.time_since_epoch().count();
  }
  int h, mi, s;
  if (!ReadNumber(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, mi) ||
      !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, s))
    return false;
  if (h > 23 || mi > 59 || s > 59) return false;
  speed = 1;
  if (pos < text.size()) {
    if (!Expect(text, pos, '*')) return false;
    std::string factor = text.substr(pos);
    char* end = nullptr;
    speed = std::strtod(factor.c_str(), &end);
    if (factor.empty() || end != factor.c_str() + factor.size() || !(speed > 0) ||
        !std::isfinite(speed) || speed > 1e6)
      return false;
  }
  moment = day * SecondsPerDay + h * 3600 + mi * 60 + s;
  return true;
}

}  // namespace

bool ClockSet(const std::string& setting) {
  double moment = 0, speed = 1;
  if (!ParseSetting(setting, moment, speed)) return false;
  doorClock = DoorClock{moment, RealNow(), speed, true};
  ++changes;
  return true;
}

ClockSetting ReadClockSetting(const std::string& text) {
  ClockSetting setting;
  setting.given = !text.empty();
  if (setting.given) setting.valid = ParseSetting(text, setting.moment, setting.speed);
  return setting;
}

void ClockStart(const ClockSetting& setting) {
  if (setting.given && setting.valid) {
    doorClock = DoorClock{setting.moment, RealNow(), setting.speed, true};
    ++changes;
    return;
  }
  StartReal();
}

void ClockSetManual(double secondsSinceMidnight) {
  double day = DayNumber() * SecondsPerDay;
  double second = std::fmod(secondsSinceMidnight, SecondsPerDay);
  if (second < 0) second += SecondsPerDay;
  doorClock = DoorClock{day + second, RealNow(), 0, true};
  ++changes;
}

void ClockAdvance(double seconds) {
  Now();
  if (seconds <= 0) return;  // the clock never runs back
  doorClock.anchorDoor += seconds;
  ++changes;
}

unsigned ClockChanges() { return changes; }

bool ClockIsFrozen() {
  Now();
  return doorClock.speed == 0;
}

double ClockAbsoluteSeconds() { return Now(); }

double ClockSeconds() {
  double second = std::fmod(Now(), SecondsPerDay);
  if (second < 0) second += SecondsPerDay;
  return second >= SecondsPerDay ? 0 : second;
}

// Asked before every look for a key (the status rows follow the minute), so
// made without a formatter.
std::string ClockTimeText() {
  const int second = static_cast<int>(ClockSeconds());  // 0 to 86399
  const int parts[] = {second / 3600, second / 60 % 60, second % 60};
  std::string text = "00:00:00";
  for (int i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + parts[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
  }
  return text;
}

std::string ClockDateText() {
  auto date = CurrentDate();
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
  return text;
}

int ClockHour() { return static_cast<int>(ClockSeconds()) / 3600; }

int ClockWeekday() {
  return static_cast<int>(
      std::chrono::weekday{std::chrono::sys_days{std::chrono::days{DayNumber()}}}.c_encoding());
}

double ClockSpeed() {
  Now();
  return doorClock.speed;
}

double ClockRealSecondsUntil(double absoluteDoorSeconds) {
  double left = absoluteDoorSeconds - Now();
  if (left <= 0 || doorClock.speed == 0) return 0;
  return left / doorClock.speed;
}
