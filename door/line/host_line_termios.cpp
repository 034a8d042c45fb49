// Terminal settings of a host line: raw mode, and speed and framing from the
// UART's registers for a serial device.
#include "door/line/host_line_termios.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "door/machine/pc_hardware.h"

namespace {

struct StandardSpeed {
  long bitsPerSecond;
  speed_t code;
};

// The speeds a PC UART reaches with the divisors the driver programs.
const StandardSpeed kStandardSpeeds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},
    {150, B150},     {200, B200},     {300, B300},     {600, B600},
    {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},
    {115200, B115200},
};

// LCR bits 0-1: word length minus five.
const tcflag_t kCharacterSizes[] = {CS5, CS6, CS7, CS8};

// What a crash handler puts back. A slot is claimed, filled, then published by
// its order (non-zero, rising with each take-over); the handler reads only
// published slots. Restoring a descriptor withdraws its slot.
struct CrashCopy {
  std::atomic<bool> claimed{false};
  std::atomic<uint64_t> order{0};  // 0: nothing published
  int fd = -1;
  bool isTerminal = false;
  termios settings{};
  int statusFlags = -1;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Two per line at most (stdio); more lines than this at once are tests.
constexpr int kCrashCopies = 16;
CrashCopy crashCopies[kCrashCopies];
std::atomic<uint64_t> nextCrashOrder{1};

void KeepCrashCopy(SavedTerminal& saved) {
  for (int slot = 0; slot < kCrashCopies; ++slot) {
    CrashCopy& copy = crashCopies[slot];
    bool expected = false;
    if (!copy.claimed.compare_exchange_strong(expected, true, std::memory_order_acquire))
      continue;
    copy.fd = saved.fd;
    copy.isTerminal = saved.isTerminal;
    copy.settings = saved.settings;
    copy.statusFlags = saved.statusFlags;
    saved.crashSlot = slot;
    saved.crashOrder = nextCrashOrder.fetch_add(1, std::memory_order_relaxed);
    copy.order.store(saved.crashOrder, std::memory_order_release);
    return;
  }
}

void DropCrashCopy(const SavedTerminal& saved) {
  if (saved.crashSlot < 0) return;
  CrashCopy& copy = crashCopies[saved.crashSlot];
  uint64_t expected = saved.crashOrder;  // a second restore finds it gone or reused
  if (copy.order.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
    copy.claimed.store(false, std::memory_order_release);
}

void PutBack(int fd, bool isTerminal, const termios& settings, int statusFlags) {
  if (fd < 0) return;
  if (isTerminal) tcsetattr(fd, TCSANOW, &settings);
  if (statusFlags >= 0) fcntl(fd, F_SETFL, statusFlags);
}

}  // namespace

bool SpeedForDivisor(uint16_t divisor, speed_t& speed, long& bitsPerSecond) {
  if (divisor == 0) return false;
  const long wanted = 115200L / divisor;
  const StandardSpeed* best = &kStandardSpeeds[0];
  for (const StandardSpeed& candidate : kStandardSpeeds) {
    if (std::labs(candidate.bitsPerSecond - wanted) < std::labs(best->bitsPerSecond - wanted))
      best = &candidate;
  }
  speed = best->code;
  bitsPerSecond = best->bitsPerSecond;
  return true;
}

void ApplyLineControl(uint8_t lineControl, termios& settings) {
  settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  settings.c_cflag |= kCharacterSizes[lineControl & 0x03];
  if (lineControl & LcrTwoStopBits) settings.c_cflag |= CSTOPB;
  if (!(lineControl & LcrParityEnable)) return;
  settings.c_cflag |= PARENB;
  const bool even = lineControl & LcrEvenParity;
  if (lineControl & LcrStickParity) {
    // The UART's stick parity: "even" sends a constant 0 (space), else 1 (mark);
    // Linux calls mark the odd flavour of CMSPAR.
    settings.c_cflag |= CMSPAR;
    if (!even) settings.c_cflag |= PARODD;
  } else if (!even) {
    settings.c_cflag |= PARODD;
  }
}

void MakeRawMode(termios& settings) {
  cfmakeraw(&settings);
  settings.c_iflag &= ~IXOFF;  // every byte the caller sends is data
  settings.c_cflag |= CREAD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
}

bool TakeOverDescriptor(int fd, SavedTerminal& saved) {
  saved.fd = fd;
  saved.statusFlags = fcntl(fd, F_GETFL);
  if (saved.statusFlags < 0) return false;
  saved.isTerminal = tcgetattr(fd, &saved.settings) == 0;
  KeepCrashCopy(saved);  // before anything changes
  if (saved.isTerminal) {
    termios raw = saved.settings;
    MakeRawMode(raw);
    if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  }
  // The I/O thread waits in poll(); a read or write must never block it.
  return fcntl(fd, F_SETFL, saved.statusFlags | O_NONBLOCK) == 0;
}

void RestoreDescriptor(const SavedTerminal& saved) {
  PutBack(saved.fd, saved.isTerminal, saved.settings, saved.statusFlags);
  DropCrashCopy(saved);
}

// Latest first, as the lines' own release does: stdio's second descriptor may
// share the first one's terminal and recorded it already raw and non-blocking.
void RestoreHostLinesAfterCrash() {
  uint64_t below = UINT64_MAX;
  for (;;) {
    int latest = -1;
    uint64_t latestOrder = 0;
    for (int slot = 0; slot < kCrashCopies; ++slot) {
      const uint64_t order = crashCopies[slot].order.load(std::memory_order_acquire);
      if (order != 0 && order < below && order > latestOrder) {
        latest = slot;
        latestOrder = order;
      }
    }
    if (latest < 0) return;
    const CrashCopy& copy = crashCopies[latest];
    PutBack(copy.fd, copy.isTerminal, copy.settings, copy.statusFlags);
    below = latestOrder;
  }
}
