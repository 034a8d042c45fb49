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
#include "door/machine/tick_source.h"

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

// Descriptors of the waiting loop's own (a child program's pipes).
struct Extra {
  pollfd* fds = nullptr;
  int count = 0;
};
constexpr int kExtraMost = 8;
// A frozen clock gives a child's pipes this much real time before it moves on.
constexpr int kFrozenPipeWaitMs = 50;

// Polls the wake event, the keys, the lent descriptors and the extra ones;
// true when one of them was ready.
bool PollEvents(int timeoutMs, bool keys, Lent& lent, Extra extra = {}) {
  pollfd fds[2 + kLentMost + kExtraMost];
  int count = 0;
  int wakeFd = MachineWakeFd();
  if (wakeFd >= 0) fds[count++] = {wakeFd, POLLIN, 0};
  int keyFd = keys ? ConsoleInputFd() : -1;
  if (keyFd >= 0) fds[count++] = {keyFd, POLLIN, 0};
  const int lentAt = count;
  for (int i = 0; i < lent.count; ++i) fds[count++] = lent.fds[i];
  const int extraAt = count;
  for (int i = 0; i < extra.count && i < kExtraMost; ++i) fds[count++] = extra.fds[i];
  int ready = poll(fds, count, timeoutMs);
  if (ready < 0) return errno == EINTR;  // a signal: look again
  for (int i = 0; i < lent.count; ++i) lent.fds[i].revents = fds[lentAt + i].revents;
  for (int i = 0; i < extra.count && i < kExtraMost; ++i)
    extra.fds[i].revents = ready > 0 ? fds[extraAt + i].revents : 0;
  if (ready == 0) return false;
  if (wakeFd >= 0 && fds[0].revents) ClearMachineWake();
  return true;
}

// The wait proper, between the halt and the wake; the lent descriptors' revents
// are left in lent.
void WaitHalted(double absoluteDeadline, bool keys, bool queued, Lent& lent, Extra extra) {
  ConsoleRefresh();
  if (queued && KeyboardKeyWaiting()) return;
  double moment = NextMoment(absoluteDeadline, keys);
  if (ClockIsFrozen() && extra.count > 0) {
    // A pipe that has news is progress, not a loop that wakes itself.
    PollEvents(kFrozenPipeWaitMs, keys, lent, extra);
    for (int i = 0; i < extra.count; ++i)
      if (extra.fds[i].revents) return;
  }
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
  PollEvents(TimeoutMilliseconds(moment), keys, lent, extra);
}

// keys: the console's key descriptor wakes the wait (and timed keys end it);
// queued: a key already waiting returns at once. Output the lines have
// gathered goes at the halt, before the door sleeps; a line lent to the wait
// has its keys read at the wake, before the wait returns.
void Wait(double absoluteDeadline, bool keys, bool queued, Extra extra = {}) {
  Lent lent;
  lent.count = MachineHalting(lent.fds, kLentMost);
  // After the lines' halts (what they wrote is the run's last change) and
  // before the keys the lent lines read at the wake: a change the task makes
  // in between does not wake a sleeping tick.
  TickSourceTaskWaits();
  for (int i = 0; i < lent.count; ++i) lent.fds[i].revents = 0;
  for (int i = 0; i < extra.count; ++i) extra.fds[i].revents = 0;
  WaitHalted(absoluteDeadline, keys, queued, lent, extra);
  TickSourceTaskRuns();
  MachineWoke(lent.fds, lent.count);
}

}  // namespace

void WaitForEvent(double absoluteDeadline) { Wait(absoluteDeadline, true, true); }

void WaitForLineEvent(double absoluteDeadline) { Wait(absoluteDeadline, false, false); }

void WaitForOutputEvent(double absoluteDeadline) { Wait(absoluteDeadline, true, false); }

void WaitForOutputEventOr(double absoluteDeadline, pollfd* extra, int count) {
  Wait(absoluteDeadline, true, false, Extra{extra, count < kExtraMost ? count : kExtraMost});
}
