// Reading the drop file as it stands before a write-back, and replacing it
// atomically (a crash leaves the old file or the new one). Text lines end in CR LF.
#pragma once

#include <string>
#include <vector>

// false (with the message shown) when the file cannot be read.
bool ReadForWriteBack(std::string& contents);
void ReplaceForWriteBack(const std::string& contents);
void ReportWriteBackFailure(const std::string& reason);
std::string CrLfLines(const std::vector<std::string>& lines);
// The time written back: the minutes left now, 0 once the time has run out.
int WriteBackMinutesLeft();
// A BBS flag in a 2-character field: its number text without the leading blank.
std::string FlagFieldText(float flag);
