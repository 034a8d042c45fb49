// The printer menu's status screens, in the store's habit: a cleared screen,
// nine line ends, the message centred.
#include "store/tag_file_screens.h"

#include "door/dos/control_bytes.h"
#include "door/terminal/delay.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"

void ShowTagFileScreen(const std::string& text, int colour) {
  ClearScreen();
  NewLines(9);
  PrintCentred(text, colour);
}

void ShowTagFileMissing(const std::string& text) {
  ShowTagFileScreen(text, 12);
  Beep();
  Delay(5);
}

void ShowTagFileStep(const std::string& text) {
  ShowTagFileScreen(text, 10);
  Delay(3);
}

void ShowTagFileTrouble(const std::string& error) {
  ShowTagFileScreen(VisibleControlBytes(error), 12);
  Delay(3);
}
