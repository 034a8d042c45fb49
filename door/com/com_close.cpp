// Closing a port: its interrupt line masked, the UART's registers and the
// port's vector put back as ComOpen found them. DTR and RTS go back to what the
// caller had, so closing never hangs up the line. The system vectors stay
// hooked until the program ends.
#include "door/com/com.h"
#include "door/com/com_state.h"
#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"
#include "door/machine/tick_source.h"

namespace {


void RestoreRegisters(const PortState& port) {
  uint8_t lineControl = InPort(port.lcrPort);
  OutPort(port.lcrPort, lineControl | LcrDlab);
  OutPort(port.base, port.savedDivisorLow);
  OutPort(port.base + 1, port.savedDivisorHigh);
  OutPort(port.lcrPort, lineControl & ~LcrDlab);
  OutPort(port.ierPort, port.savedIer);
  OutPort(port.lcrPort, port.savedLcr);
  OutPort(port.mcrPort, port.savedMcr);
}

bool AnyPortOpen() {
  const ComDriverState& state = ComState();
  return state.ports[0].open || state.ports[1].open;
}

}  // namespace

void ComClose(int16_t& port, int16_t& status) {
  if (!ComPortValid(port)) {
    status = -ComBadPort;
    return;
  }
  int index = port - 1;
  ComDriverState& state = ComState();
  PortState& ring = state.ports[index];
  if (!ring.open) {
    status = 0;
    return;
  }
  {
    InterruptsOff off;  // no watchdog pass while DLAB is set
    OutPort(PicMaskPort, InPort(PicMaskPort) | PortMaskBit[index]);
    RestoreRegisters(ring);
    ring.open = 0;
    state.timers[index].serviceOn = 0;
    SetVector(PortVector[index], ring.savedVector);
  }
  if (!AnyPortOpen()) StopTickSource();
  status = 0;
}
