// Cursor positioning on both screens. The caller's terminal gets the position
// as asked; the local cursor stays inside the text area.
#include <string>

#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"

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
