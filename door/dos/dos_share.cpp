// The file-sharing set-up. On DOS the sharing module is an add-on found through
// the multiplex interrupt; here sharing is POSIX record locking, which Linux always
// has, so once DOS (vector 21h) answers with version 3 or later it counts as
// loaded. The retry count and delay go to the file layer's lock retries.
#include "door/dos/dos_share.h"

#include "door/dos/dos_files_lock.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

namespace {

constexpr uint8_t FirstVersionWithSharing = 3;

}  // namespace

void ShareInstalled(int16_t& flag) {
  if (GetVector(DosServiceVector) != nullptr) {
    CpuRegisters regs;
    regs.ax = DosGetVersion << 8;  // AL gives the major version
    CallInterrupt(DosServiceVector, regs);
    if (regs.al() < FirstVersionWithSharing) {
      flag = 0;
      return;
    }
  }
  flag = -1;
}

void SetShareRetry(int16_t& retries, int16_t& delay) { SetSharingRetry(retries, delay); }
