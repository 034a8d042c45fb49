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

constexpr int kLentMost = 2;  // a line per port

// The descriptors the lines lent to this wait.
struct Lent {
  pollfd fds[kLentMost];
  int count = 0;
};

// Polls the wake event, the keys and the lent descriptors; true when one of
// them was ready.
bool PollEvents(int timeoutMs, bool keys, Lent& lent) {
  pollfd fds[2 + kLentMost];
  int count = 0;
  int wakeFd = MachineWakeFd();
  if (wakeFd >= 0) fds[count++] = {wakeFd, POLLIN, 0};
  int keyFd = keys ? ConsoleInputFd() : -1;
  if (keyFd >= 0) fds[count++] = {keyFd, POLLIN, 0};
  const int lentAt = count;
  for (int i = 0; i < lent.count; ++i) fds[count++] = lent.fds[i];
  int ready = poll(fds, count, timeoutMs);
  if (ready < 0) return errno == EINTR;  // a signal: look again
  for (int i = 0; i < lent.count; ++i) lent.fds[i].revents = fds[lentAt + i].revents;
  if (ready == 0) return false;
  if (wakeFd >= 0 && fds[0].revents) ClearMachineWake();
  return true;
}

// The wait proper, between the halt and the wake; the lent descriptors' revents
// are left in lent.
void WaitHalted(double absoluteDeadline, bool keys, bool queued, Lent& lent) {
  ConsoleRefresh();
  if (queued && KeyboardKeyWaiting()) return;
  double moment = NextMoment(absoluteDeadline, keys);
  if (ClockIsFrozen()) {
    // A wake returns at once, but only once at one moment: a loop whose own
    // polling raises the wake again (a modem-status read does) must still see
    // the clock move, as it would in real time.
    static unsigned wokenAtChange = ~0u;
    if (PollEvents(0, keys, lent) && ClockChanges() != wokenAtChange) {
      wokenAtChange = ClockChanges();
      return;
    }
    double now = ClockAbsoluteSeconds();
    if (moment > now) ClockAdvance(moment - now);
    return;
  }
  PollEvents(TimeoutMilliseconds(moment), keys, lent);
}

// keys: the console's key descriptor wakes the wait (and timed keys end it);
// queued: a key already waiting returns at once. Output the lines have
// gathered goes at the halt, before the door sleeps; a line lent to the wait
// has its keys read at the wake, before the wait returns.
void Wait(double absoluteDeadline, bool keys, bool queued) {
  Lent lent;
  lent.count = MachineHalting(lent.fds, kLentMost);
  for (int i = 0; i < lent.count; ++i) lent.fds[i].revents = 0;
  WaitHalted(absoluteDeadline, keys, queued, lent);
  MachineWoke(lent.fds, lent.count);
}

}  // namespace

void WaitForEvent(double absoluteDeadline) { Wait(absoluteDeadline, true, true); }

void WaitForLineEvent(double absoluteDeadline) { Wait(absoluteDeadline, false, false); }

void WaitForOutputEvent(double absoluteDeadline) { Wait(absoluteDeadline, true, false); }
