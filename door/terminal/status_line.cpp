// The sysop's status rows 24 and 25: who is on, at what speed, the toggles, the
// time left and the clock. They are their own window while drawn, so writing
// there never scrolls the text area; every field is cut where the next one
// begins and the rows stop at column 79, so they never wrap or scroll.
// The caller never sees them. Both rows' fields are also folded into one, which
// a host terminal of 24 rows shows in its last row.
#include "door/terminal/status_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "door/dos/clock.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_utilities.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/number_text.h"

namespace {

constexpr int StatusTop = 24, StatusBottom = 25;
constexpr int LastStatusColumn = 79;     // column 80 would wrap the row
constexpr uint8_t BlackOnWhite = 0x70;
constexpr uint8_t YellowOnRed = 0x4E;
constexpr uint8_t BlueOnWhite = 0x71;
constexpr uint8_t BlinkingWhite = 0x87;  // colour 23 on black

// Writes fields left to right on one status row.
class StatusRow {
 public:
  explicit StatusRow(int row) { VideoSetCursor(row, 1); }

  // Blanks from the cursor up to column, then text cut before column endBefore.
  void Field(int column, const std::string& text, uint8_t attr, int endBefore) {
    VideoSetAttribute(attr);
    const int at = VideoCursorColumn();
    if (at < column) VideoWrite(std::string(column - at, ' '));
    const int room = endBefore - VideoCursorColumn();
    if (room > 0) VideoWrite(text.substr(0, room));
  }
  // Right after the last field.
  void Next(const std::string& text, uint8_t attr, int endBefore) {
    Field(VideoCursorColumn(), text, attr, endBefore);
  }
  void FillToEnd(uint8_t attr) { Field(LastStatusColumn + 1, "", attr, 0); }
};

std::string NodeField() {
  std::string node = NumberText(DoorInfo.NodeNumber);
  TrimBoth(node);
  if (node.size() == 1) node += " ";
  return node;
}

std::string SpeedText() {
  if (DoorInfo.BaudRate == 1) return "Local";
  return std::to_string(DoorInfo.BaudRate);
}

std::string ToggleField() {
  std::string text = "(";
  if (DoorInfo.PageBell == -1) text += "B";
  if (DoorInfo.CallerAlarm == -1) text += "A";
  return text + ")";
}

std::string GraphicsField() {
  std::string text = "(";
  if (DoorInfo.GraphicsMode == 1) text += "GR";
  if (DoorInfo.GraphicsMode == 0) text += "NGR";
  return text + ")";
}

// Where the caller's fields end: on row 24 they have the whole row; folded with
// the program row's times into one row (for a terminal of 24 rows) they end
// where those times begin, and the two program names are left out.
struct CallerColumns {
  int timeLeft;     // the time-left field starts here; the graphics field ends here
  int timeLeftEnd;  // and the time-left field ends before this column
};
constexpr CallerColumns WholeRow{60, LastStatusColumn + 1};
constexpr CallerColumns FoldedRow{50, 68};

void DrawCallerFields(StatusRow& row, const CallerColumns& columns) {
  if (DoorInfo.ShareLoaded == 1)
    row.Field(1, NodeField(), YellowOnRed, 3);
  else
    row.Field(1, "  ", BlackOnWhite, 3);
  row.Field(3, " (" + SpeedText() + ") " + DoorInfo.UserName, BlackOnWhite, 40);
  row.Field(40, ToggleField(), BlackOnWhite, 45);
  row.Field(45, GraphicsField(), BlackOnWhite, columns.timeLeft);
  row.Field(columns.timeLeft, "Timeleft : " + NumberText(DoorInfo.TimeLeft), BlackOnWhite,
            columns.timeLeftEnd);
}

// hh:mm, exit flags (two at most) and the clock fill columns 68-79 at most.
void DrawTimeFields(StatusRow& row) {
  row.Field(68, DoorInfo.TimeIn, BlackOnWhite, 73);
  std::string flags;
  if (DoorInfo.ExitToDosFlag == -1) flags += "X";
  if (DoorInfo.SysopNextFlag == -1) flags += "N";
  if (!flags.empty()) row.Next(flags, BlinkingWhite, 75);
  if (DoorInfo.ExitToDosFlag == 0 && DoorInfo.SysopNextFlag == 0)
    row.Next(" ", BlackOnWhite, 75);
  row.Next(ClockTimeText().substr(0, 5), BlackOnWhite, LastStatusColumn + 1);
}

void DrawCallerRow() {
  StatusRow row(StatusTop);
  DrawCallerFields(row, WholeRow);
  row.FillToEnd(BlackOnWhite);
}

void DrawProgramRow() {
  StatusRow row(StatusBottom);
  row.Field(1, " Lintelry 3.2", BlueOnWhite, 68);
  const std::string program = DoorInfo.ProgramName + " " + DoorInfo.ProgramVersion;
  const int lead = (48 - static_cast<int>(program.size())) / 2;
  row.Next(std::string(lead > 0 ? lead : 0, ' ') + program, BlackOnWhite, 68);
  DrawTimeFields(row);
  row.FillToEnd(BlackOnWhite);
}

// Drawn on row 24 and taken from there, before the two rows are drawn whole.
VideoRow FoldedStatus() {
  StatusRow row(StatusTop);
  DrawCallerFields(row, FoldedRow);
  DrawTimeFields(row);
  row.FillToEnd(BlackOnWhite);
  return Video().cells[StatusTop - 1];
}

}  // namespace

void StatusLine() {
  const int row = VideoCursorRow(), column = VideoCursorColumn();
  VideoSetWindow(StatusTop, StatusBottom);
  const VideoRow folded = FoldedStatus();
  DrawCallerRow();
  DrawProgramRow();
  VideoSetFoldedStatusRow(folded);
  VideoSetWindow(TextAreaTop, TextAreaBottom);
  VideoSetColor(15, 0);
  VideoSetCursor(row >= StatusTop ? TextAreaBottom : row, column);
  VideoShowCursor(true);
}

double NextClockMinute() {
  const double intoMinute = std::fmod(ClockSeconds(), 60.0);
  return ClockAbsoluteSeconds() + std::max(60.0 - intoMinute, 0.01);
}
