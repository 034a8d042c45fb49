// The sysop's status rows 24 and 25: who is on, at what speed, the toggles, the
// time left and the clock. They are their own window while drawn, so writing
// there never scrolls the text area; every field is cut where the next one
// begins and the rows stop at column 79, so they never wrap or scroll.
// The caller never sees them.
#include <cstdint>
#include <string>

#include "door/dos/clock.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/number_text.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/status.h"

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

void DrawCallerRow() {
  StatusRow row(StatusTop);
  if (DoorInfo.ShareLoaded == 1)
    row.Field(1, NodeField(), YellowOnRed, 3);
  else
    row.Field(1, "  ", BlackOnWhite, 3);
  row.Field(3, " (" + SpeedText() + ") " + DoorInfo.UserName, BlackOnWhite, 40);
  row.Field(40, ToggleField(), BlackOnWhite, 45);
  row.Field(45, GraphicsField(), BlackOnWhite, 60);
  row.Field(60, "Timeleft : " + NumberText(DoorInfo.TimeLeft), BlackOnWhite,
            LastStatusColumn + 1);
  row.FillToEnd(BlackOnWhite);
}

void DrawProgramRow() {
  StatusRow row(StatusBottom);
  row.Field(1, " Lintelry 3.2", BlueOnWhite, 68);
  const std::string program = DoorInfo.ProgramName + " " + DoorInfo.ProgramVersion;
  const int lead = (48 - static_cast<int>(program.size())) / 2;
  row.Next(std::string(lead > 0 ? lead : 0, ' ') + program, BlackOnWhite, 68);
  // hh:mm, exit flags (two at most) and the clock fill columns 68-79 at most.
  row.Field(68, DoorInfo.TimeIn, BlackOnWhite, 73);
  std::string flags;
  if (DoorInfo.ExitToDosFlag == -1) flags += "X";
  if (DoorInfo.SysopNextFlag == -1) flags += "N";
  if (!flags.empty()) row.Next(flags, BlinkingWhite, 75);
  if (DoorInfo.ExitToDosFlag == 0 && DoorInfo.SysopNextFlag == 0)
    row.Next(" ", BlackOnWhite, 75);
  row.Next(ClockTimeText().substr(0, 5), BlackOnWhite, LastStatusColumn + 1);
  row.FillToEnd(BlackOnWhite);
}

}  // namespace

void StatusLine() {
  const int row = VideoCursorRow(), column = VideoCursorColumn();
  VideoSetWindow(StatusTop, StatusBottom);
  DrawCallerRow();
  DrawProgramRow();
  VideoSetWindow(TextAreaTop, TextAreaBottom);
  VideoSetColor(15, 0);
  VideoSetCursor(row >= StatusTop ? TextAreaBottom : row, column);
  VideoShowCursor(true);
}
