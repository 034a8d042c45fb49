// The sysop's status rows 24-25, the caller's time, sysop keys and paging.
#pragma once

#include <string>

void StatusLine();
void MinutesLeft(int& result);
void TimeWarnings(int minutesLeft);
// TimeWarnings would print something for these minutes left.
bool TimeWarningDue(int minutesLeft);
void AddMinutes(int minutes);
void CreditChatTime(double startSecond);
void SysopKey(const std::string& key);
// One of the extended keys SysopKey acts on.
bool IsSysopKey(const std::string& key);
void PageSysop();
void ReservedRoutine(int ignored);
void ReservedRoutines(int ignored);
