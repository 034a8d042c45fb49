// Local-only messages: drawn on the virtual screen, and handed to the console so
// that a head-less run prints them on standard error. A failure also goes to the
// door log, as one line however many the screen shows. A message may quote a
// path or a reason from outside: its control bytes are shown as text.
#include "door/run/local_message.h"

#include "door/dos/console.h"
#include "door/dos/control_bytes.h"
#include "door/dos/program_end.h"
#include "door/dos/video.h"
#include "door/terminal/door_log.h"

void ShowLocalMessage(const LocalMessageLine& line) {
  const std::string text = VisibleControlBytes(line.text);
  VideoSetColor(line.colour, 0);
  VideoWrite(text);
  VideoNewLine();
  ConsoleReportFailure(text);
}

void ShowLocalFailure(const std::vector<LocalMessageLine>& lines) {
  std::string event;
  for (const LocalMessageLine& line : lines) {
    ShowLocalMessage(line);
    event += (event.empty() ? "" : " ") + line.text;
  }
  AppendDoorLog(event);
}

void StartFailure(const std::vector<LocalMessageLine>& lines) {
  ShowLocalFailure(lines);
  DosTerminate(StartFailureExitCode);
}
