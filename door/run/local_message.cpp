// Local-only messages: drawn on the virtual screen, and handed to the console so
// that a head-less run prints them on standard error. A failure also goes to the
// door log, as one line however many the screen shows. A message may quote a
// path or a reason from outside: its control bytes are shown as text. A
// start-up failure with a caller on the line is told to the caller as well.
#include "door/run/local_message.h"

#include "door/dos/console.h"
#include "door/dos/control_bytes.h"
#include "door/dos/program_end.h"
#include "door/dos/video.h"
#include "door/run/start_failure_notice.h"
#include "door/terminal/door_log.h"

namespace {

// report: the console's copy too (standard error when head-less).
void ShowLine(const LocalMessageLine& line, bool report) {
  const std::string text = VisibleControlBytes(line.text);
  VideoSetColor(line.colour, 0);
  VideoWrite(text);
  VideoNewLine();
  if (report) ConsoleReportFailure(text);
}

void ShowLines(const std::vector<LocalMessageLine>& lines, bool report) {
  std::string event;
  for (const LocalMessageLine& line : lines) {
    ShowLine(line, report);
    event += (event.empty() ? "" : " ") + line.text;
  }
  AppendDoorLog(event);
}

}  // namespace

void ShowLocalMessage(const LocalMessageLine& line) { ShowLine(line, true); }

void ShowLocalFailure(const std::vector<LocalMessageLine>& lines) { ShowLines(lines, true); }

void StartFailure(const std::vector<LocalMessageLine>& lines) {
  const bool callerOnLine = OpenStartFailureLine();
  // Standard error that is the caller's own terminal would show him the
  // lines twice, the second copy in the middle of the notice.
  ShowLines(lines, !(callerOnLine && StandardErrorMayBeCallersLine()));
  if (callerOnLine) {
    std::vector<std::string> texts;
    for (const LocalMessageLine& line : lines) texts.push_back(line.text);
    ShowStartFailureToCaller(texts);
  }
  DosTerminate(StartFailureExitCode);
}
