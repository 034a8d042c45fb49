// The door log, for a sysop who watches no console: start-up failures and the
// faults that end a run or lose a caller's work, one line each, in QUINTARO.LOG
// of the store's folder (the current directory). A line is the date and time on
// the door's clock, the node and the text, in CP437 with no control byte, ended
// by CR LF and appended whole under the sharing lock, as the store's own files
// are. A log that is not a file of its own (a hard link to another file) is not
// written. A log that cannot be written never stops the run.
#pragma once

#include <string>

extern const std::string DoorLogName;

// Appends the event's line to the log and nothing more, for a failure whose
// lines the caller has already reported on the console.
void AppendDoorLog(const std::string& text);
// The event in the log, and its text reported as the console reports a failure
// (on standard error when head-less), except while the caller's line is open
// and standard error may be that line.
void LogDoorEvent(const std::string& text);
// The caller's line is open and standard error is a terminal or socket, which
// may be that same line: a copy of a message there would reach the caller.
bool StandardErrorMayBeCallersLine();
