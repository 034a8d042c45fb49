// The wake event is made before main, so raising it from a signal handler is a
// plain write and nothing else.
#include "door/machine/machine_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "door/machine/serial_line.h"

namespace {

const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
// Set from the raise that made the event readable until the clear after it: a
// raise while it is set has nothing to add, and long output (an interrupt per
// byte sent) then costs no system call per byte. Lock-free, so a signal handler
// may test and set it.
std::atomic<bool> raised{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::vector<SerialLine*>& HaltingLines() {
  static std::vector<SerialLine*>* lines = new std::vector<SerialLine*>;  // kept to the end
  return *lines;
}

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
  for (SerialLine* line : HaltingLines()) line->TaskHalting();
}

void AddHaltingLine(SerialLine* line) { HaltingLines().push_back(line); }

void RemoveHaltingLine(SerialLine* line) { std::erase(HaltingLines(), line); }
