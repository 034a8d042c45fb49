// The Com* operations, in three steps of a port's life: setting it up and
// opening it, the reads and writes on an open port, and closing it. The
// interrupt-level side (the service pass, the tick's watchdog, the DOS hooks)
// is in com_service.cpp and com_hooks.cpp.
#include "door/com/com.h"

#include <algorithm>

#include "door/com/com_hooks.h"
#include "door/com/com_service.h"
#include "door/com/com_state.h"
#include "door/com/com_tables.h"
#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"
#include "door/machine/tick_source.h"

using com_detail::CheckOpenPort;

// Setting up a port: pointing its rings at the driver's two areas, and the open
// sequence. Every check comes before the first register write, so a refused
// open leaves the UART, the interrupt controller and the vectors untouched. The
// programming steps run with interrupts disabled: no tick or port interrupt can
// see the port half set up (DLAB set, rings not yet emptied).

namespace {

constexpr uint8_t AllPortInterrupts = 0x0F;  // received, THR empty, line and modem status

constexpr InterruptVector PortEntry[2] = {Com1InterruptEntry, Com2InterruptEntry};

struct OpenSettings {
  uint16_t base = 0;
  uint16_t divisor = 0;
  uint8_t parityBits = 0;
};

// The checks, in order: port, its base in the BIOS table, speed, parity, stop
// bits, data bits, buffers set; 0 or the error code of the first that fails.
int16_t CheckOpen(int16_t port, int16_t speed, int16_t parity, int16_t stopBits,
                  int16_t dataBits, OpenSettings& settings) {
  if (!ComPortValid(port)) return ComBadPort;
  settings.base = BiosComPortBase(port - 1);
  if (settings.base == 0) return ComBadPort;
  if (!ComSpeedDivisor(speed, settings.divisor)) return ComBadSpeed;
  if (!ComParityBits(parity, settings.parityBits)) return ComBadParity;
  if (stopBits != 1 && stopBits != 2) return ComBadStopBits;
  if (dataBits < 5 || dataBits > 8) return ComBadDataBits;
  if (ComState().ports[port - 1].transmitStart == 0) return ComNoBuffers;
  return 0;
}

void StoreRegisterAddresses(PortState& port, uint16_t base) {
  port.base = base;
  port.ierPort = base + 1;
  port.iirPort = base + 2;
  port.lcrPort = base + 3;
  port.mcrPort = base + 4;
  port.lsrPort = base + 5;
  port.msrPort = base + 6;
}

// Saves the UART's modem control, interrupt enable, line control and divisor
// (for the close to put back), then sets the divisor and the line control.
void ProgramLine(PortState& port, uint16_t divisor, uint8_t lineControl) {
  port.savedMcr = InPort(port.mcrPort);
  port.savedIer = InPort(port.ierPort);
  port.savedLcr = InPort(port.lcrPort);
  OutPort(port.lcrPort, port.savedLcr | LcrDlab);
  port.savedDivisorLow = InPort(port.base);
  port.savedDivisorHigh = InPort(port.base + 1);
  OutPort(port.base, divisor & 0xFF);
  OutPort(port.base + 1, divisor >> 8);
  OutPort(port.lcrPort, lineControl);
}

// Points the port's interrupt vector at the driver; the first open keeps the vector it found, and gives up one byte
// of each ring.
void HookPortVector(int index) {
  PortState& port = ComState().ports[index];
  if (!port.vectorSaved) {
    port.savedVector = GetVector(PortVector[index]);
    port.vectorSaved = true;
    --port.receiveSize;
    --port.transmitSize;
  }
  SetVector(PortVector[index], PortEntry[index]);
}

// Hooks the timer tick, the terminate request, the DOS services and the DOS
// idle call, keeping the vectors found there at the first open.
void HookSystemVectors() {
  ComDriverState& state = ComState();
  if (!state.systemVectorsSaved) {
    state.savedTick = GetVector(TimerTickVector);
    state.savedTerminate = GetVector(TerminateVector);
    state.savedDos = GetVector(DosServiceVector);
    state.savedIdle = GetVector(DosIdleVector);
    state.systemVectorsSaved = true;
  }
  SetVector(TimerTickVector, ComTickHandler);
  SetVector(TerminateVector, ComTerminateHook);
  SetVector(DosServiceVector, ComDosServiceHook);
  SetVector(DosIdleVector, ComIdleHook);
}

// Reads away whatever the UART has pending: line status, modem status, data.
void DrainPending(PortState& port) {
  do {
    port.lineStatus = InPort(port.lsrPort);
    port.modemStatus = InPort(port.msrPort);
    InPort(port.base);
  } while (!(InPort(port.iirPort) & IirNoInterrupt));
}

// Empties both rings and reads away a byte that came meanwhile.
void EmptyRings(PortState& port) {
  port.transmitCount = 0;
  port.transmitRead = port.transmitWrite = port.transmitStart;
  port.receiveCount = 0;
  port.receiveRead = port.receiveWrite = port.receiveStart;
  InPort(port.base);
}

}  // namespace

void ComSetBuffers(int16_t& port, int16_t& status) {
  if (!ComPortValid(port) || ComState().ports[port - 1].open) {
    status = -ComBadPort;
    return;
  }
  InterruptsOff off;
  PortState& state = ComState().ports[port - 1];
  state.receiveStart = ReceiveAreaOffset;
  state.receiveSize = RingAreaSize;
  state.transmitStart = TransmitAreaOffset;
  state.transmitSize = RingAreaSize;
  status = 0;
}

void ComOpen(int16_t& port, int16_t& speed, int16_t& parity, int16_t& stopBits,
             int16_t& dataBits, int16_t& status) {
  OpenSettings settings;
  if (int16_t error = CheckOpen(port, speed, parity, stopBits, dataBits, settings)) {
    status = -error;
    return;
  }
  int index = port - 1;
  {
    InterruptsOff off;
    PortState& state = ComState().ports[index];
    StoreRegisterAddresses(state, settings.base);
    ProgramLine(state, settings.divisor, ComLineControl(settings.parityBits, stopBits, dataBits));
    HookPortVector(index);
    HookSystemVectors();
    OutPort(state.ierPort, AllPortInterrupts);
    OutPort(state.mcrPort, InPort(state.mcrPort) | McrDtr | McrRts | McrOut2);
    DrainPending(state);
    state.open = 1;
    ComState().timers[index].serviceOn = 1;
    state.sent = 0;
    EmptyRings(state);
    OutPort(PicMaskPort, InPort(PicMaskPort) & ~PortMaskBit[index]);
  }
  StartTickSource();
  status = 0;
}

// The operations on an open port: writing into the transmit ring, reading from
// the receive ring, and the counts and modem-status snapshot. They move only
// their own ring positions, and change the shared counts with interrupts
// disabled: a write raises the transmit count once for its whole text.

namespace {

// Stores the text after the ring's last byte; the count that lets the pass see
// it is raised by the caller, under the same hold as the pass.
void QueueText(PortState& port, uint8_t* area, const std::string& text) {
  for (char byte : text) {
    area[port.transmitWrite] = static_cast<uint8_t>(byte);
    port.transmitWrite = RingAdvance(port.transmitWrite, port.transmitStart);
  }
}

}  // namespace

void ComWrite(int16_t& port, const std::string& text, int16_t& status) {
  if (int16_t error = CheckOpenPort(port)) {
    status = -error;
    return;
  }
  if (text.empty()) {
    status = 0;
    return;
  }
  ComDriverState& state = ComState();
  PortState& ring = state.ports[port - 1];
  if (ring.transmitCount + text.size() > ring.transmitSize) {
    status = -ComTransmitFull;
    return;
  }
  // One hold for the count and the pass: the first byte goes out now unless a
  // pass runs already (interrupts send the rest). A tick posted meanwhile runs
  // at its release.
  InterruptsOff off;
  QueueText(ring, state.area, text);
  ring.transmitCount = static_cast<uint16_t>(ring.transmitCount + text.size());
  if (!state.serviceBusy) {
    state.servicedPort = static_cast<uint8_t>(port - 1);
    ServicePort(port - 1);
  }
  status = 0;
}

void ComRead(int16_t& port, std::string& buffer, int16_t& count, int16_t& status) {
  if (int16_t error = CheckOpenPort(port)) {
    status = -error;
    return;
  }
  ComDriverState& state = ComState();
  PortState& ring = state.ports[port - 1];
  size_t moving = std::min<size_t>(ring.receiveCount, buffer.size());
  for (size_t i = 0; i < moving; ++i) {
    buffer[i] = static_cast<char>(state.area[ring.receiveRead]);
    {
      InterruptsOff off;
      --ring.receiveCount;
    }
    ring.receiveRead = RingAdvance(ring.receiveRead, ring.receiveStart);
  }
  count = static_cast<int16_t>(moving);
  status = 0;
}

void com_detail::TxStatusLocked(PortState& ring, int16_t& sent, int16_t& pending) {
  InterruptsOff off;
  sent = static_cast<int16_t>(ring.sent.load());
  ring.sent = 0;
  pending = static_cast<int16_t>(ring.transmitCount.load());
}

// Closing a port: its interrupt line masked, the UART's registers and the
// port's vector put back as ComOpen found them. DTR and RTS go back to what the
// caller had, so closing never hangs up the line. The system vectors stay
// hooked until the program ends.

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
