// Messages for the local console, before the port is open or after the caller's
// side no longer matters: a start-up failure, which ends the program with a
// non-zero code and writes nothing but the door log's line (and tells a caller
// already on a line, start_failure_notice.h), and a notice that the run goes on
// after.
#pragma once

#include <string>
#include <vector>

struct LocalMessageLine {
  int colour;
  std::string text;
};

// Exit code of every start-up failure.
constexpr int StartFailureExitCode = 1;

// Shows the line on the local screen, and on standard error when head-less.
void ShowLocalMessage(const LocalMessageLine& line);
// The lines shown as ShowLocalMessage shows them, and the door log's line for them.
void ShowLocalFailure(const std::vector<LocalMessageLine>& lines);
// Shows the lines (on the caller's screen too, with a pause, when a caller is
// on a line), then ends the program with StartFailureExitCode.
[[noreturn]] void StartFailure(const std::vector<LocalMessageLine>& lines);
