// The service pass and the interrupt sources that run it: the port's own
// interrupt and the timer tick's watchdog. A pass moves at most one byte each
// way per step (or a run out, where the UART stands for that many steps at
// once) and loops only while the UART reports another pending interrupt. The service-busy flag with its port index keeps a pass from being
// entered twice for the same port.
#include "door/com/com_service.h"

#include <algorithm>

#include "door/com/com_state.h"
#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

namespace {

constexpr uint16_t WatchdogTicks = 2;

// One byte from the transmit ring to the UART.
void SendOneByte(PortState& port, uint8_t* area) {
  uint8_t byte = area[port.transmitRead];
  port.transmitRead = RingAdvance(port.transmitRead, port.transmitStart);
  --port.transmitCount;
  OutPort(port.base, byte);
  ++port.sent;
}

// With THR empty and more than one byte queued, the bytes up to the ring's
// wrap are offered to the UART as one run; where it takes them (a line that
// takes bytes at once, nothing else pending) the ring moves on by as many
// bytes as it stood for, and the registers read as after that many steps.
// Otherwise one byte goes, as in every step.
void SendBytes(PortState& port, uint8_t* area) {
  const uint16_t count = port.transmitCount;
  if (count > 1) {
    const uint16_t toWrap =
        static_cast<uint16_t>(port.transmitStart + RingAreaSize - port.transmitRead);
    const size_t written =
        OutPortRun(port.base, area + port.transmitRead, std::min<uint16_t>(count, toWrap));
    if (written > 0) {
      port.transmitRead = static_cast<uint16_t>(
          port.transmitStart + ((port.transmitRead - port.transmitStart + written) &
                                (RingAreaSize - 1)));
      port.transmitCount = static_cast<uint16_t>(count - written);
      port.sent = static_cast<uint16_t>(port.sent + written);
      return;
    }
  }
  SendOneByte(port, area);
}

// One byte from the UART to the receive ring, dropped when it is full.
void ReceiveOneByte(PortState& port, uint8_t* area) {
  uint8_t byte = InPort(port.base);
  if (port.receiveCount >= port.receiveSize) return;
  area[port.receiveWrite] = byte;
  port.receiveWrite = RingAdvance(port.receiveWrite, port.receiveStart);
  ++port.receiveCount;
}

void PortInterrupt(int index) {
  ComDriverState& state = ComState();
  if (!state.serviceBusy || state.servicedPort != index) {
    state.servicedPort = static_cast<uint8_t>(index);
    ServicePort(index);
  }
  EnableInterrupts();
  OutPort(PicCommandPort, PicNonSpecificEoi);
}

// The tick's watchdog for one port: an end of interrupt still owed is given at
// the outermost tick, and a port not serviced for WatchdogTicks ticks is serviced.
void TickPort(int index) {
  ComDriverState& state = ComState();
  PortTimer& timer = state.timers[index];
  if (!timer.serviceOn) return;
  ++timer.ticksSinceService;
  if (state.tickNesting == 1 && state.endOfInterruptOwed) {
    state.endOfInterruptOwed = false;
    OutPort(PicCommandPort, PicNonSpecificEoi);
  }
  if (timer.ticksSinceService < WatchdogTicks) return;
  DisableInterrupts();
  if (!state.serviceBusy || state.servicedPort != index) {
    state.servicedPort = static_cast<uint8_t>(index);
    ServicePort(index);
  }
  EnableInterrupts();
}

}  // namespace

void ServicePort(int index) {
  ComDriverState& state = ComState();
  PortState& port = state.ports[index];
  state.serviceBusy = 1;
  state.timers[index].ticksSinceService = 0;
  do {
    port.modemStatus = InPort(port.msrPort);
    uint8_t lineStatus = InPort(port.lsrPort);
    port.lineStatus = lineStatus;
    if ((lineStatus & LsrHoldingEmpty) && port.transmitCount > 0) SendBytes(port, state.area);
    if (lineStatus & LsrDataReady) ReceiveOneByte(port, state.area);
  } while (!(InPort(port.iirPort) & IirNoInterrupt));
  state.serviceBusy = 0;
}

void Com1InterruptEntry(CpuRegisters&) { PortInterrupt(0); }

void Com2InterruptEntry(CpuRegisters&) { PortInterrupt(1); }

void ComTickHandler(CpuRegisters& regs) {
  ComDriverState& state = ComState();
  EnableInterrupts();
  if (InterruptVector previous = state.savedTick) previous(regs);
  ++state.tickNesting;
  state.endOfInterruptOwed = true;
  TickPort(1);  // COM2 first, then COM1
  TickPort(0);
  --state.tickNesting;
}
