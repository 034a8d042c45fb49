// The wake event: an eventfd that every delivered hardware interrupt (and the
// platform's signal handlers) make readable, so a task blocked in poll() sees a
// byte, a drained transmitter or a carrier change at once. It is made before
// main, so raising it from a signal handler is a plain write and nothing else.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "door/serial/machine.h"

namespace {

const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

}  // namespace

int MachineWakeFd() { return wakeFd; }

void RaiseMachineWake() {
  if (wakeFd < 0) return;
  int savedErrno = errno;  // a signal handler must leave errno as it found it
  uint64_t one = 1;
  ssize_t written = write(wakeFd, &one, sizeof one);
  (void)written;  // a full counter is still readable: nothing is lost
  errno = savedErrno;
}

void ClearMachineWake() {
  if (wakeFd < 0) return;
  uint64_t count = 0;
  ssize_t got = read(wakeFd, &count, sizeof count);
  (void)got;  // EAGAIN: it was clear already
}
