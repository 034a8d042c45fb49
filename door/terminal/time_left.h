// The caller's time: minutes left, the warnings and the time-up, minutes credited.
#pragma once

// The caller's whole minutes left (0 or less once the time is up).
void MinutesLeft(int& result);
// MinutesLeft, also put into DoorInfo.TimeLeft for the status rows.
int RefreshTimeLeft();
// Prints the 5, 3 and 1 minute warnings once each; with no time left, "Sorry,
// but your time is up!" and the door's exit.
void TimeWarnings(int minutesLeft);
// TimeWarnings would print something for these minutes left.
bool TimeWarningDue(int minutesLeft);
// Gives the caller minutes more (fewer when negative).
void AddMinutes(int minutes);
// Gives the caller the whole minutes a chat begun at startSecond of the day took.
void CreditChatTime(double startSecond);
