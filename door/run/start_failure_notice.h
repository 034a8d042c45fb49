// A start-up failure told to a caller who is already on the line. The line
// opens at the program's start, from DOOR_COM1 or DOOR_COM2 (or from a
// DOOR32.SYS handle while that file is read), but the run opens the port only
// once the drop file is read; every start-up failure comes before that, so
// without this the caller sees nothing, or the BBS's own screen at once.
#pragma once

#include <string>
#include <vector>

// How long the caller has to read the reason, on the door's clock.
constexpr double StartFailureNoticeSeconds = 5;

// Opens the port of a line that a caller may be on: the first of COM1 and
// COM2 whose line takes bytes without a bit rate (standard I/O, a socket, a
// pty) and has its carrier. A serial device is left alone, since its speed is
// not known before the drop file. From here on an end of the run ends the
// program as a start-up failure. False, and nothing opened, when there is none.
bool OpenStartFailureLine();
// The lines on the caller's screen as plain text (the drop file has not said
// whether the terminal takes colours), each control byte shown as text; then a
// key from either side, the caller hanging up, or StartFailureNoticeSeconds.
// Keys typed before the text went out do not count.
void ShowStartFailureToCaller(const std::vector<std::string>& lines);
