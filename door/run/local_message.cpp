// Local-only messages: drawn on the virtual screen, and handed to the console so
// that a head-less run prints them on standard error.
#include "door/run/local_message.h"

#include "door/dos/console.h"
#include "door/dos/program_end.h"
#include "door/dos/video.h"

void ShowLocalMessage(const LocalMessageLine& line) {
  VideoSetColor(line.colour, 0);
  VideoWrite(line.text);
  VideoNewLine();
  ConsoleReportFailure(line.text);
}

void StartFailure(const std::vector<LocalMessageLine>& lines) {
  for (const LocalMessageLine& line : lines) ShowLocalMessage(line);
  DosTerminate(StartFailureExitCode);
}
