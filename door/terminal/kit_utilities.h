// Small operations the kit offers to door programs beside its screen and input:
// sorting and splitting string tables, a random number in a range, a 12-hour
// clock text, the weekday, the program's exit code, text reversal and trimming.
// Arguments by reference, as the kit passes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Entries 0 to count by their leading number, largest first; equal values keep order.
void SortByValue(std::vector<std::string>& table, int& count);
// Cuts text into words at the delimiter, into entries 0 to 50 of the table; an
// empty text (after its trailing blanks are removed) sets emptyFlag to 1.
void SplitWords(std::string& delimiter, std::string& text, std::vector<std::string>& table,
                int& emptyFlag);
// A whole number from low up to below high, seeded anew from the clock each call.
void RandomRange(int& low, int& high, int& result);
// "h:m" on a 12-hour clock; an hour above 12 loses 12 in the caller's variable too.
void FormatClock(int& hour, int& minute, std::string& out);
// Today's weekday: 1 Sunday .. 7 Saturday.
void DayOfWeek(int& result);
// Codes 0 to 255 become the program's exit code; other values are ignored.
void SetExitCode(int16_t& code);
// Reverses text in place.
void ReverseText(std::string& text);
// Removes the leading and trailing blanks.
void TrimBoth(std::string& text);
