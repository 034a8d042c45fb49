// Modem lines of a serial device through TIOCMGET / TIOCMBIS / TIOCMBIC.
#include "door/line/host_line_modem.h"

#include <sys/ioctl.h>

namespace {

struct ModemInput {
  int modemBit;
  uint8_t msrBit;
};

// TIOCMGET also reports outputs such as DTR and RTS; bits without a row here are dropped.
const ModemInput kModemInputs[] = {
    {TIOCM_CTS, MsrCts},
    {TIOCM_DSR, MsrDsr},
    {TIOCM_RNG, MsrRing},
    {TIOCM_CAR, MsrCarrier},
};

}  // namespace

uint8_t MsrFromModemBits(int modemBits) {
  uint8_t msr = 0;
  for (const ModemInput& input : kModemInputs) {
    if (modemBits & input.modemBit) msr |= input.msrBit;
  }
  return msr;
}

bool ReadModemInputs(int fd, uint8_t& msrHighBits) {
  int bits = 0;
  // On failure msrHighBits keeps the value it had.
  if (ioctl(fd, TIOCMGET, &bits) != 0) return false;
  msrHighBits = MsrFromModemBits(bits);
  return true;
}

bool WriteModemOutputs(int fd, uint8_t mcr) {
  // Each line lands in exactly one mask: DTR set with RTS clear gives on = TIOCM_DTR, off =
  // TIOCM_RTS.
  int on = 0, off = 0;
  ((mcr & McrDtr) ? on : off) |= TIOCM_DTR;
  ((mcr & McrRts) ? on : off) |= TIOCM_RTS;
  bool ok = true;
  // A failed set does not skip the clear below.
  if (on && ioctl(fd, TIOCMBIS, &on) != 0) ok = false;
  if (off && ioctl(fd, TIOCMBIC, &off) != 0) ok = false;
  return ok;
}
