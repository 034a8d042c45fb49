// Reading the drop file as it stands before a write-back (no more of it than the
// write-back needs, and only a regular file), and writing it back: a text kind
// replaced whole (a crash leaves the old file or the new one, the BBS's owner,
// group and mode kept), a record written into the file where it stands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "door/run/drop_lines.h"

// false (with the message shown) when the file cannot be read.
bool ReadLinesForWriteBack(std::size_t lines, DropLines& file);
// The whole file, up to a size no drop file comes near.
bool ReadWholeForWriteBack(std::string& contents);
// The first record's bytes (fewer when the file is short).
bool ReadRecordBytesForWriteBack(std::string& record);
// The drop file replaced whole by contents (a failure is shown).
void ReplaceForWriteBack(const std::string& contents);
// The record over the file's first bytes; every later byte stays as it was.
void WriteRecordBack(const std::string& record);
// "Could not write back ( PATH ): reason" on the local console.
void ReportWriteBackFailure(const std::string& reason);
// The lines joined, each ended by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);
// The time written back: the minutes left now, 0 once the time has run out.
int WriteBackMinutesLeft();
// A BBS flag in a 2-character field: its number text without the leading blank.
std::string FlagFieldText(float flag);
