// The main output operations: every text is shown on the local screen and sent
// to the caller, and every line recomputes the time left so that a caller whose
// time runs out is stopped at the next line of output. A warning that check
// prints comes before the line on both screens, and the line then gets its own
// colour again: the caller and the sysop see the same rows in the same colours.
#include "door/terminal/output.h"

#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/status.h"

namespace {

// The time check of a line. A warning is a PrintLine of its own: the line's
// indent waits for the line, and its colour is set again after the warning.
void CheckTimeBeforeLine(const std::string& code, int colour) {
  const float indent = DoorInfo.Indent;
  DoorInfo.Indent = 0;
  const float stage = DoorInfo.TimeWarningStage;
  const uint8_t localColour = Video().attr;
  TimeWarnings(RefreshTimeLeft());
  DoorInfo.Indent = indent;
  if (DoorInfo.TimeWarningStage == stage) return;
  if (colour == -5) {
    VideoSetAttribute(localColour);
    return;
  }
  VideoSetColor(colour, 0);
  SendRemote(code);
}

}  // namespace

void PrintLine(const std::string& text, int beep, int newline, int colour) {
  std::string code;
  SetColor(code, colour);
  SendRemote(code);
  CheckTimeBeforeLine(code, colour);
  std::string shown = text;
  if (DoorInfo.Indent != 0) {
    int blanks = 0;
    IndentRemaining(blanks);
    shown.insert(0, blanks, ' ');
    DoorInfo.Indent = 0;
  }
  if (DoorInfo.RemoteOnly != 1) ShowLocal(shown);
  SendRemote(shown);
  if (beep == 1) Beep();
  if (newline == 1) NewLines(1);
}

void SetColor(std::string& code, int& colour) {
  if (colour == -5) return;
  if (colour == 0) colour = 7;
  // No caller passes other numbers; they keep the colour like -5.
  if (colour < 0 || colour > 15) return;
  code = DoorInfo.AnsiCodes[colour];
  VideoSetColor(colour, 0);
  if (DoorInfo.GraphicsMode == 0) code.clear();
}

void NewLines(int count) {
  for (int line = 1; line <= count; ++line) {
    LocalNewLine();
    SendRemote("\r\n");
  }
}

// Only the caller hears the bell; the local speaker stays silent.
void Beep() { SendRemote("\a"); }

void TrimBoth(std::string& text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}
