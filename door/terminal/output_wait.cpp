// Waiting for the caller to take output. Output is paced by the line, so a wait
// is normal; but a caller who stops reading (a terminal that stopped, a
// connection nobody reads) must hold neither the sysop nor the run. What counts
// is the time since the line last took a byte:
// - HeldUpSeconds without one: the caller holds his output. A send stops waiting
//   for him; what it queued goes out in order as he takes it, and meanwhile the
//   local console goes on (the sysop's keys, a chat), while the caller's own keys
//   wait until he takes output again, so his typing cannot pile up more.
// - StalledSeconds: the line is stalled. A wait that must go on (no room in the
//   queue) applies the run's limits here: the caller's time, five minutes without
//   a byte taken; once one ends the run, or the run ends by itself, nothing more
//   is sent, so the exit itself cannot stall.
// The sysop's keys act in every such wait at once. The local console still shows
// everything.
#include "door/terminal/output_wait.h"

#include <algorithm>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/dos/wait.h"
#include "door/terminal/door_info.h"
#include "door/terminal/keyboard_timeout.h"
#include "door/terminal/status_line.h"
#include "door/terminal/sysop_key.h"
#include "door/terminal/time_left.h"

namespace {

constexpr double HeldUpSeconds = 0.1;
constexpr double StalledSeconds = 5;

bool outputDropped = false;

// The caller's line as the waits last saw it.
struct LineProgress {
  bool pending = false;  // bytes were still to be sent at the last look
  double lastTaken = 0;  // door second of the last byte taken, or of the first look
  bool heldUp = false;
};
LineProgress progress;

// The sysop's keys while output waits. A toggle redraws the status rows in the
// middle of some output: the colour and the cursor of that output stay.
void ActOnSysopKey() {
  const std::string key = KeyboardTakeFirst(IsSysopKey);
  if (key.empty()) return;
  const uint8_t attr = Video().attr;
  const bool cursorVisible = Video().cursorVisible;
  SysopKey(key);  // F8 does not return
  VideoSetAttribute(attr);
  VideoShowCursor(cursorVisible);
}

// Whether the door second that many seconds after the line last took a byte
// has come (compared as the wait's deadline is, so a wait never falls short).
bool TakenNothingFor(double seconds) {
  return ClockAbsoluteSeconds() >= progress.lastTaken + seconds;
}

// The limits of a stalled run; each that is due ends it with its own message,
// which (like the good-bye) reaches only the local console.
void EndStalledRunWhenDue() {
  const int left = RefreshTimeLeft();
  if (left <= 0) {
    outputDropped = true;
    TimeWarnings(left);
  }
  // As at a prompt: five minutes in which the caller took nothing.
  if (TakenNothingFor(KeyboardTimeoutSeconds)) {
    outputDropped = true;
    EndRunAtKeyboardTimeout();
  }
}

}  // namespace

bool OutputDropped() { return outputDropped; }

void ResetOutputDropped() {
  outputDropped = false;
  progress = {};
}

void NoteTransmit(int sent, int pending) {
  if (pending <= 0) {
    progress = {};
    return;
  }
  const double now = ClockAbsoluteSeconds();
  if (!progress.pending || sent > 0) progress.lastTaken = now;
  progress.pending = true;
  progress.heldUp = now >= progress.lastTaken + HeldUpSeconds;
}

bool OutputHeldUp() { return progress.heldUp; }

void OutputWaitPass(bool forRoom) {
  if (DoorInfo.Run == RunState::Running) ActOnSysopKey();
  // The notices of a run's end need no room at a caller who holds his output.
  if (forRoom && DoorInfo.Run != RunState::Running && progress.heldUp) {
    outputDropped = true;
    return;
  }
  if (!TakenNothingFor(StalledSeconds)) {
    const double next = progress.heldUp ? StalledSeconds : HeldUpSeconds;
    WaitForOutputEvent(progress.lastTaken + next);
    return;
  }
  if (DoorInfo.Run != RunState::Running) {
    outputDropped = true;
    return;
  }
  EndStalledRunWhenDue();
  WaitForOutputEvent(std::min(NextClockMinute(), progress.lastTaken + KeyboardTimeoutSeconds));
}

double HeldOutputPass() {
  if (DoorInfo.Run == RunState::Running && TakenNothingFor(KeyboardTimeoutSeconds)) {
    outputDropped = true;
    EndRunAtKeyboardTimeout();
  }
  return progress.lastTaken + KeyboardTimeoutSeconds;
}
