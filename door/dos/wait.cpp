// Waiting in the platform: one poll() over the machine's wake event (every
// interrupt the serial line delivers, and the hang-up signals, raise it) and the
// console's key descriptor, with a time-out up to the next door-clock moment that
// matters. A frozen test clock never blocks: it jumps to that moment instead.
#include "door/dos/wait.h"

#include <poll.h>

#include <cerrno>
#include <climits>
#include <cmath>

#include "door/dos/clock.h"
#include "door/dos/console.h"
#include "door/dos/keyboard.h"
#include "door/machine/machine_wake.h"

namespace {

// The earlier of the deadline and the next timed key; 0 when neither exists.
double NextMoment(double deadline, bool keys) {
  double key = keys ? KeyboardNextTimedKey() : 0;
  if (deadline <= 0) return key;
  if (key <= 0) return deadline;
  return std::min(deadline, key);
}

int TimeoutMilliseconds(double moment) {
  if (moment <= 0) return -1;
  double ms = std::ceil(ClockRealSecondsUntil(moment) * 1000);
  return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Polls the wake event and the keys; true when one of them was ready.
bool PollEvents(int timeoutMs, bool keys) {
  pollfd fds[2];
  int count = 0;
  int wakeFd = MachineWakeFd();
  if (wakeFd >= 0) fds[count++] = {wakeFd, POLLIN, 0};
  int keyFd = keys ? ConsoleInputFd() : -1;
  if (keyFd >= 0) fds[count++] = {keyFd, POLLIN, 0};
  int ready = poll(fds, count, timeoutMs);
  if (ready < 0) return errno == EINTR;  // a signal: look again
  if (ready == 0) return false;
  if (wakeFd >= 0 && fds[0].revents) ClearMachineWake();
  return true;
}

// keys: the console's key descriptor wakes the wait (and timed keys end it);
// queued: a key already waiting returns at once.
void Wait(double absoluteDeadline, bool keys, bool queued) {
  MachineHalting();  // output the lines have gathered goes now, before the door sleeps
  ConsoleRefresh();
  if (queued && KeyboardKeyWaiting()) return;
  double moment = NextMoment(absoluteDeadline, keys);
  if (ClockIsFrozen()) {
    // A wake returns at once, but only once at one moment: a loop whose own
    // polling raises the wake again (a modem-status read does) must still see
    // the clock move, as it would in real time.
    static unsigned wokenAtChange = ~0u;
    if (PollEvents(0, keys) && ClockChanges() != wokenAtChange) {
      wokenAtChange = ClockChanges();
      return;
    }
    double now = ClockAbsoluteSeconds();
    if (moment > now) ClockAdvance(moment - now);
    return;
  }
  PollEvents(TimeoutMilliseconds(moment), keys);
}

}  // namespace

void WaitForEvent(double absoluteDeadline) { Wait(absoluteDeadline, true, true); }

void WaitForLineEvent(double absoluteDeadline) { Wait(absoluteDeadline, false, false); }

void WaitForOutputEvent(double absoluteDeadline) { Wait(absoluteDeadline, true, false); }
