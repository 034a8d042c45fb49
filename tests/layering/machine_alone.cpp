// A program on the machine alone: it links only door_machine, so a call from
// the machine into the driver or the host lines above it fails the build. It
// puts a UART over a test line on COM1, sends a byte through the I/O bus and
// halts, as the driver and the platform would.
#include <cstdio>

#include "door/machine/com_ports.h"
#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/machine_wake.h"
#include "door/machine/pc_hardware.h"
#include "door/machine/simulated_line.h"
#include "door/machine/tick_source.h"

int main() {
  SimulatedLine line;
  InstallUart(1, &line);
  AddHaltingLine(&line);
  {
    InterruptsOff off;
    OutPort(Com1Base, 'x');
  }
  RunTimerTick();
  MachineHalting();
  RemoveHaltingLine(&line);
  RemoveUart(1);
  const bool sent = line.TakeSent() == "x";
  std::printf("the machine alone %s\n", sent ? "sent its byte" : "sent nothing");
  return sent ? 0 : 1;
}
