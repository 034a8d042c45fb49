// The frame every drop-file reader runs in: before the reading (data bits, sysop
// name, the file's presence and contents) and after it (port, time limit, time
// left and time in, then the last common assignments).
#pragma once

#include <cstddef>
#include <string>

#include "door/run/drop_lines.h"

// Steps before the reading, then the first lines of a text drop file (no more
// than it needs, control bytes blanked), or ends the program; only a regular
// file is read.
DropLines BeginDropLinesRead(std::size_t lines);
// The same for PCBOARD.SYS: the first record's bytes (fewer when the file is short).
std::string BeginDropRecordRead();
// A drop file too short for its kind: a start-up failure.
[[noreturn]] void DropFileDamaged(const std::string& detail);
// Ends the program when a text reader ran past the last line.
void CheckDropLinesComplete(const DropLines& file, std::size_t linesNeeded);
// Ends the program when the file holds less than one PCBOARD.SYS record.
void CheckDropRecordComplete(const std::string& contents);
// Port (a line the door makes itself carries a caller whatever the file says),
// TimeUpMinute (and a long allowance), TimeLeft, TimeIn.
void StartDropTimes();
// RemoteOnly 0 and LastColor 7, after the kind's closing assignments.
void FinishDropRead();
