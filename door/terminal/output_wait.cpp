// Waiting for the caller to take output. Output is paced by the line, so a wait
// is normal; but a caller who stops reading (a terminal that stopped, a
// connection nobody reads) would hold the door in it for ever, past the time
// limit, the sysop's F8 and the keyboard time-out. A line that has taken no
// byte for StalledSeconds is stalled: from then on those limits are applied
// here, and once one ends the run nothing more is sent, so the exit itself
// cannot stall. The local console still shows everything.
#include <algorithm>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/wait.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input.h"
#include "door/terminal/next_key.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"
#include "door/terminal/status.h"

namespace {

constexpr double StalledSeconds = 5;

bool outputDropped = false;

// The limits of a stalled run; each that is due ends it with its own message,
// which (like the good-bye) reaches only the local console.
void EndStalledRunWhenDue(double stalledFor) {
  std::string key = KeyboardTakeFirst(IsSysopKey);
  if (!key.empty()) {
    if (key[1] == ScanF8) outputDropped = true;
    SysopKey(key);
  }
  const int left = RefreshTimeLeft();
  if (left <= 0) {
    outputDropped = true;
    TimeWarnings(left);
  }
  // As at a prompt: five minutes in which the caller took nothing.
  if (stalledFor >= KeyboardTimeoutSeconds) {
    outputDropped = true;
    EndRunAtKeyboardTimeout();
  }
}

}  // namespace

bool OutputDropped() { return outputDropped; }

void ResetOutputDropped() { outputDropped = false; }

void OutputWaitPass(OutputWait& wait, int pending) {
  const double now = ClockAbsoluteSeconds();
  if (!wait.started || pending != wait.pending) {
    wait.started = true;
    wait.pending = pending;
    wait.since = now;
  }
  const double stalledFor = now - wait.since;
  if (stalledFor < StalledSeconds) {
    WaitForLineEvent(wait.since + StalledSeconds);
    return;
  }
  if (DoorInfo.Run != RunState::Running) {
    outputDropped = true;
    return;
  }
  EndStalledRunWhenDue(stalledFor);
  WaitForOutputEvent(std::min(NextClockMinute(), wait.since + KeyboardTimeoutSeconds));
}
