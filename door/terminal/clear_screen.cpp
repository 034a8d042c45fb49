// Clearing both screens: the local text area (rows 1-23), the caller's screen
// by ANSI or by scrolling a plain terminal clear, then the status rows anew.
// ANSI-BBS terminals home the cursor on ESC [2J; xterm, PuTTY and the Linux
// console do not, so the clear is followed by ESC [H for them all.
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"
#include "door/terminal/status.h"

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
