// Installing and removing the UARTs of COM1 and COM2 (see com_ports.h). A UART
// is taken away with interrupts disabled, so no handler is inside it then.
#include "door/machine/com_ports.h"

#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/tick_source.h"
#include "door/machine/uart.h"

namespace {

// uart and line are set and cleared together, so a null uart marks an empty slot. The slot owns
// the UART but not the line, which removal leaves undeleted.
struct ComPort {
  uint16_t base;
  int irq;
  Uart* uart;
  SerialLine* line;
};

ComPort comPorts[2] = {
    {Com1Base, Com1Irq, nullptr, nullptr},
    {Com2Base, Com2Irq, nullptr, nullptr},
};

bool ValidPort(int port) { return port == 1 || port == 2; }

}  // namespace

// A bad port or null line returns before the removal, so an installed UART stays.
void InstallComPort(int port, SerialLine* line) {
  if (!ValidPort(port) || !line) return;
  RemoveComPort(port);
  ComPort& slot = comPorts[port - 1];
  slot.uart = new Uart(line, slot.irq);
  slot.line = line;
  MapPortDevice(slot.base, slot.uart);
  line->Attach(slot.uart);
  // Set last, so a nonzero base appears only once the UART is mapped and attached.
  SetBiosComPortBase(port - 1, slot.base);
}

void RemoveComPort(int port) {
  if (!ValidPort(port)) return;
  ComPort& slot = comPorts[port - 1];
  if (!slot.uart) return;
  DisableInterrupts();
  SetBiosComPortBase(port - 1, 0);
  MapPortDevice(slot.base, nullptr);
  slot.line->Attach(nullptr);
  EnableInterrupts();
  // Freed only after the bus and the line were given null in its place.
  delete slot.uart;
  slot.uart = nullptr;
  slot.line = nullptr;
}

const SerialLine* ComPortLine(int port) {
  return ValidPort(port) ? comPorts[port - 1].line : nullptr;
}

void InstallUart(int port, SerialLine* line) {
  // Stays off afterwards: RemoveUart does not turn it back on.
  SetTickSourceEnabled(false);
  InstallComPort(port, line);
}

void RemoveUart(int port) { RemoveComPort(port); }
