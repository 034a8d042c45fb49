// The main output operations: every text is shown on the local screen and sent
// to the caller, and every line recomputes the time left so that a caller whose
// time runs out is stopped at the next line of output. A warning that check
// prints comes before the line on both screens, and the line then gets its own
// colour again: the caller and the sysop see the same rows in the same colours.
#include "door/terminal/output.h"

#include <cmath>
#include <string>

#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_utilities.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/send_remote.h"
#include "door/terminal/status_line.h"
#include "door/terminal/time_left.h"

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

// Centring: CenterText sets Indent, and the next PrintLine pads from the cursor
// column up to it.
void CenterText(std::string& text) {
  TrimBoth(text);
  DoorInfo.Indent = std::floor((80.0 - static_cast<double>(text.size())) / 2);
}

void IndentRemaining(int& result) {
  result = static_cast<int>(DoorInfo.Indent) - VideoCursorColumn();
  if (result < 0) result = 0;
}

// Clearing both screens: the local text area (rows 1-23), the caller's screen
// by ANSI or by scrolling a plain terminal clear, then the status rows anew.
// ANSI-BBS terminals home the cursor on ESC [2J; xterm, PuTTY and the Linux
// console do not, so the clear is followed by ESC [H for them all.
void ClearScreen() {
  VideoSetWindow(TextAreaTop, TextAreaBottom);
  VideoClearWindow();
  if (DoorInfo.BaudRate != 1) {
    if (DoorInfo.GraphicsMode == 1) SendRemote("\x1b[2J\x1b[H");
    if (DoorInfo.GraphicsMode == 0)
      for (int line = 0; line < 25; ++line) SendRemote("\r\n");
  }
  StatusLine();
}

// Erasing backwards on the current line: locally cell by cell, remotely with
// backspace, blank, backspace.
namespace {

void EraseOneBack() {
  const int row = VideoCursorRow(), column = VideoCursorColumn();
  VideoSetCursor(row, column - 1);
  ShowLocal(" ");
  VideoSetCursor(row, column - 1);
  SendRemote("\b \b");
}

}  // namespace

void EraseLine() {
  const int steps = VideoCursorColumn() - 1;
  for (int step = 0; step < steps; ++step) EraseOneBack();
}

void EraseToColumn(int column) {
  const int steps = VideoCursorColumn() - 1;
  for (int step = 0; step < steps && VideoCursorColumn() != column; ++step) EraseOneBack();
}

// Cursor positioning on both screens. The caller's terminal gets the position
// as asked; the local cursor stays inside the text area.
void GotoXY(int& row, int& column) {
  if (DoorInfo.GraphicsMode == 0) return;
  const std::string sequence =
      "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f";
  if (row > TextAreaBottom) row = TextAreaBottom;
  if (column > 80) column = 80;
  EnsureTextWindow();
  VideoSetCursor(row, column);
  if (DoorInfo.BaudRate != 1) SendRemote(sequence);
}

// Music for an ANSI caller: ESC "[" + the music string + form feed, sent without
// showing it locally. The PC has no speaker here; the local console's bell
// stands in for the tune while the sysop has the page bell on.
void PlayTune(const std::string& music, int enable) {
  if (DoorInfo.GraphicsMode == 0 || music.empty() || enable == 0) return;
  DoorInfo.RemoteOnly = 1;
  PrintLine("\x1b[" + music + "\x0c", 0, 0, -5);
  DoorInfo.RemoteOnly = 0;
  if (DoorInfo.PageBell == -1) VideoTeletype('\a');
}
