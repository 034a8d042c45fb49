// Erasing backwards on the current line: locally cell by cell, remotely with
// backspace, blank, backspace.
#include "door/dos/video.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"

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
