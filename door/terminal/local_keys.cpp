// The local keyboard as the kit polls it: one character, or code 0 and a scan
// code for an extended key, never waiting.
#include "door/dos/keyboard.h"
#include "door/terminal/input.h"

void PollLocalKey(int& got, std::string& key) {
  got = 0;
  key = KeyboardRead();
  if (!key.empty()) got = 1;
}
