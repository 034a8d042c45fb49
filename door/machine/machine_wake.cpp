// The wake event is made before main, so raising it from a signal handler is a
// plain write and nothing else.
#include "door/machine/machine_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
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

// Held while the list changes (the task) and while the tick reads it; the
// task reads it without.
std::mutex& LinesMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// The lines that lent their descriptor to the wait in progress, in order.
std::vector<SerialLine*>& LentLines() {
  static std::vector<SerialLine*>* lines = new std::vector<SerialLine*>;
  return *lines;
}

// Set on the task while it reads lent descriptors after its wait.
thread_local bool taskLooksNext = false;

}  // namespace

int MachineWakeFd() { return wakeFd; }

void RaiseMachineWake() {
  if (wakeFd < 0 || taskLooksNext) return;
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

int MachineHalting(pollfd* lent, int room) {
  std::vector<SerialLine*>& lentLines = LentLines();
  lentLines.clear();
  for (SerialLine* line : HaltingLines()) {
    if (static_cast<int>(lentLines.size()) < room) {
      if (line->TaskWaits(lent[lentLines.size()])) lentLines.push_back(line);
    } else {
      line->TaskHalting();
    }
  }
  return static_cast<int>(lentLines.size());
}

void MachineWoke(const pollfd* lent, int count) {
  taskLooksNext = true;
  const std::vector<SerialLine*>& lentLines = LentLines();
  size_t next = 0;
  for (SerialLine* line : HaltingLines()) {
    short revents = 0;
    if (next < lentLines.size() && lentLines[next] == line) {
      if (static_cast<int>(next) < count) revents = lent[next].revents;
      ++next;
    }
    line->TaskWoke(revents);
  }
  LentLines().clear();
  taskLooksNext = false;
}

void MachineTicked() {
  std::lock_guard<std::mutex> lock(LinesMutex());
  for (SerialLine* line : HaltingLines()) line->Ticked();
}

void AddHaltingLine(SerialLine* line) {
  std::lock_guard<std::mutex> lock(LinesMutex());
  HaltingLines().push_back(line);
}

void RemoveHaltingLine(SerialLine* line) {
  std::lock_guard<std::mutex> lock(LinesMutex());
  std::erase(HaltingLines(), line);
}
