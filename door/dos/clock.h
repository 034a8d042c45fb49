// The door's clock: local time of day, date and weekday. DOOR_CLOCK (or
// --clock) sets it for tests: [YYYY-MM-DDT]HH:MM:SS[*N] starts it at that moment, running N times as
// fast. Every pause, time-out and time limit of the door is measured on it.
#pragma once

#include <string>

// DOOR_CLOCK as the program's start read it.
struct ClockSetting {
  bool given = false;  // a setting that is not empty
  bool valid = true;   // of the form above; the real clock runs when not
  double moment = 0;   // absolute door seconds to start at
  double speed = 1;
};
ClockSetting ReadClockSetting(const std::string& text);  // "" is not given
void ClockStart(const ClockSetting& setting);  // the setting's clock, or the real one
bool ClockSet(const std::string& setting);  // same form as DOOR_CLOCK; false if bad
void ClockSetManual(double secondsSinceMidnight);  // tests: frozen clock at that time
void ClockAdvance(double seconds);        // tests: move a frozen clock on
bool ClockIsFrozen();                     // a manual clock: nothing may block on it
unsigned ClockChanges();                  // counts every set and advance of the clock
double ClockSeconds();                    // seconds since midnight, 0 <= s < 86400
double ClockAbsoluteSeconds();            // seconds since an epoch, across days
std::string ClockTimeText();              // "hh:mm:ss"
std::string ClockDateText();              // "mm-dd-yyyy"
int ClockHour();                          // 0 .. 23
int ClockWeekday();                       // 0 Sunday .. 6 Saturday
double ClockSpeed();                      // door seconds per real second
// Real seconds until the door clock reaches absolute door second t (0 if passed).
double ClockRealSecondsUntil(double absoluteDoorSeconds);
