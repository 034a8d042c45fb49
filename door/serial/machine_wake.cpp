// The wake event: an eventfd that every delivered hardware interrupt (and the
// platform's signal handlers) make readable, so a task blocked in poll() sees a
// byte, a drained transmitter or a carrier change at once. It is made before
// main, so raising it from a signal handler is a plain write and nothing else.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "door/serial/machine.h"
#include "door/serial/serial_line.h"
#include "door/serial/serial_platform.h"

namespace {

const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
// Set from the raise that made the event readable until the clear after it: a
// raise while it is set has nothing to add, and long output (an interrupt per
// byte sent) then costs no system call per byte. Lock-free, so a signal handler
// may test and set it.
std::atomic<bool> raised{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

int MachineWakeFd() { return wakeFd; }

void RaiseMachineWake() {
  if (wakeFd < 0) return;
  if (raised.exchange(true)) return;
  int savedErrno = errno;  // a signal handler must leave errno as it found it
  uint64_t one = 1;
  ssize_t written = write(wakeFd, &one, sizeof one);
  (void)written;  // a full counter is still readable: nothing is lost
  errno = savedErrno;
}

// The flag goes down only after the read: a raise in between finds it still up
// and writes nothing, but what it reports happened before the waiter looks at
// the machine again, which it does after every wake. The other order could
// leave the flag up over an empty event and lose every later raise.
void ClearMachineWake() {
  if (wakeFd < 0) return;
  uint64_t count = 0;
  ssize_t got = read(wakeFd, &count, sizeof count);
  (void)got;  // EAGAIN: it was clear already
  raised.store(false);
}

void MachineHalting() {
  for (SerialLine* line : SerialPlatformLines()) line->TaskHalting();
}
