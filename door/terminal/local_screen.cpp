// Local text output of the kit. The video window starts as the whole screen;
// the first output narrows it to the text area so nothing scrolls the status rows.
#include "door/terminal/local_screen.h"

#include "door/dos/control_bytes.h"
#include "door/dos/video.h"

void EnsureTextWindow() {
  const VideoState& video = Video();
  if (video.windowTop == 1 && video.windowBottom == ScreenRows)
    VideoSetWindow(TextAreaTop, TextAreaBottom);
}

void ShowLocal(const std::string& text) {
  EnsureTextWindow();
  VideoWrite(text);
}

void ShowLocalInColour(const std::string& text, int colour) {
  VideoSetColor(colour, 0);
  ShowLocal(VisibleControlBytes(text));
}

void LocalNewLine() {
  EnsureTextWindow();
  VideoNewLine();
}

void TerminalStart() { VideoSetWindow(TextAreaTop, TextAreaBottom); }
