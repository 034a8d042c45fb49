// Echo of typed characters on both screens, and erasing the last one again.
#include "door/terminal/echo.h"

#include "door/dos/video.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/send_remote.h"

void EchoChar(const std::string& character) {
  ShowLocal(character);
  SendRemote(character);
}

namespace {

// One cell back; from column 1 onto the end of the row above, where an echo
// that wrapped at column 80 left its last character.
void CursorBackOne() {
  int row = VideoCursorRow(), column = VideoCursorColumn();
  if (column > 1) {
    VideoSetCursor(row, column - 1);
  } else if (row > Video().windowTop) {
    VideoSetCursor(row - 1, ScreenColumns);
  }
}

// A blank in the current colour without moving the cursor, so that erasing in
// column 80 of the window's last row does not scroll.
void BlankUnderCursor() {
  int row = VideoCursorRow(), column = VideoCursorColumn();
  VideoScrollUp(row, column, row, column, 0, Video().attr);
}

}  // namespace

void EraseLastChar(std::string& text) {
  if (text.empty()) return;
  text.pop_back();
  CursorBackOne();
  BlankUnderCursor();
  SendRemote("\b \b");
}
