// The sysop's status rows 24-25, the caller's time, sysop keys and paging.
#pragma once

#include <string>

// Redraws rows 24-25 (caller, speed, toggles, time left; program, time in,
// exit flags, clock) and puts the cursor back in the text area.
void StatusLine();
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
// Acts on a sysop key (F8 sends the caller back to the BBS; F4, F7, Alt-X and
// Alt-N flip their toggles and redraw the status rows); other keys do nothing.
void SysopKey(const std::string& key);
// One of the extended keys SysopKey acts on.
bool IsSysopKey(const std::string& key);
// Rings the sysop for up to 30 seconds; a blank from the caller gives up, a
// blank from the sysop starts a chat. With the page bell off, SysopAbsentText.
void PageSysop();
// An entry point of a later kit: prints that it is not functional yet.
void ReservedRoutine(int ignored);
// The same for the other reserved entry point.
void ReservedRoutines(int ignored);
