// The key wait shared by the prompt, the menus and the file viewer.
#include "door/terminal/next_key.h"

#include <algorithm>
#include <cmath>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/wait.h"
#include "door/terminal/carrier.h"
#include "door/terminal/output_wait.h"
#include "door/terminal/remote.h"
#include "door/terminal/status_line.h"

std::string TakeRemoteKey() {
  // The caller's next key waits until he takes the output sent him.
  if (CallerHoldsOutput()) return "";
  // The read returns nothing when nothing waits, and drops a line end's tail
  // itself: a count first would only ask the carrier and the ring again.
  std::string character;
  ReadRemoteChar(character);
  if (character.empty()) return "";
  // One character at most; DEL is the caller's Backspace.
  const char key = character[0] == '\x7f' ? '\b' : character[0];
  return std::string(1, key);
}

KeyPress NextKey(double deadline, const std::function<void()>& beforeEachLook) {
  for (;;) {
    CheckHangupSignal();
    beforeEachLook();
    if (std::string key = KeyboardRead(); !key.empty()) return {KeySide::Local, key};
    if (std::string key = TakeRemoteKey(); !key.empty()) return {KeySide::Remote, key};
    double next = NextClockMinute();
    if (CallerHoldsOutput()) next = std::min(next, HeldOutputPass());
    if (deadline == NoKeyDeadline) {
      WaitForEvent(next);
      continue;
    }
    if (ClockAbsoluteSeconds() >= deadline) return {};
    WaitForEvent(std::min(deadline, next));
  }
}

// The local keyboard as the kit polls it: one character, or code 0 and a scan
// code for an extended key, never waiting.
void PollLocalKey(int& got, std::string& key) {
  got = 0;
  key = KeyboardRead();
  if (!key.empty()) got = 1;
}
