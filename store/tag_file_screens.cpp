// The printer menu's status screens, in the store's habit: a cleared screen,
// nine line ends, the message centred.
#include "store/tag_file_screens.h"

#include "door/dos/control_bytes.h"
#include "door/terminal/delay.h"
#include "door/terminal/output.h"

namespace {

void ShowCentredStatus(std::string text, int colour) {
  ClearScreen();
  NewLines(9);
  CenterText(text);
  PrintLine(text, 0, 1, colour);
}

}  // namespace

void ShowTagFileMissing(const std::string& text) {
  ShowCentredStatus(text, 12);
  Beep();
  Delay(5);
}

void ShowTagFileStep(const std::string& text) {
  ShowCentredStatus(text, 10);
  Delay(3);
}

void ShowTagFileTrouble(const std::string& error) {
  ShowCentredStatus(VisibleControlBytes(error), 12);
  Delay(3);
}
