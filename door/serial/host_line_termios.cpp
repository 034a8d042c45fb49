// Terminal settings of a host line: raw mode, and speed and framing from the
// UART's registers for a serial device.
#include "door/serial/host_line_termios.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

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

constexpr uint8_t kLcrTwoStopBits = 0x04;
constexpr uint8_t kLcrParityEnable = 0x08;
constexpr uint8_t kLcrEvenParity = 0x10;
constexpr uint8_t kLcrStickParity = 0x20;  // mark (odd bit clear) or space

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
  if (lineControl & kLcrTwoStopBits) settings.c_cflag |= CSTOPB;
  if (!(lineControl & kLcrParityEnable)) return;
  settings.c_cflag |= PARENB;
  const bool even = lineControl & kLcrEvenParity;
  if (lineControl & kLcrStickParity) {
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
  if (saved.isTerminal) {
    termios raw = saved.settings;
    MakeRawMode(raw);
    if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  }
  // The I/O thread waits in poll(); a read or write must never block it.
  return fcntl(fd, F_SETFL, saved.statusFlags | O_NONBLOCK) == 0;
}

void RestoreDescriptor(const SavedTerminal& saved) {
  if (saved.fd < 0) return;
  if (saved.isTerminal) tcsetattr(saved.fd, TCSANOW, &saved.settings);
  if (saved.statusFlags >= 0) fcntl(saved.fd, F_SETFL, saved.statusFlags);
}
