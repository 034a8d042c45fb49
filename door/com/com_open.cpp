// Setting up a port: pointing its rings at the driver's two areas, and the open
// sequence. Every check comes before the first register write, so a refused
// open leaves the UART, the interrupt controller and the vectors untouched. The
// programming steps run with interrupts disabled: no tick or port interrupt can
// see the port half set up (DLAB set, rings not yet emptied).
#include "door/com/com.h"
#include "door/com/com_service.h"
#include "door/com/com_state.h"
#include "door/com/com_tables.h"
#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"
#include "door/machine/tick_source.h"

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
  port.transmitLast = port.transmitStart + port.transmitSize - 1;
  port.receiveCount = 0;
  port.receiveRead = port.receiveWrite = port.receiveStart;
  port.receiveLast = port.receiveStart + port.receiveSize - 1;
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
