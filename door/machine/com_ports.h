// The machine's two serial ports: COM1 at 3F8h on IRQ 4 and COM2 at 2F8h on
// IRQ 3, each a UART over a line, mapped on the I/O bus and listed in the BIOS
// table while installed.
#pragma once

#include <cstdint>

#include "door/machine/pc_hardware.h"
#include "door/machine/serial_line.h"

// port 1 or 2; the line stays the caller's and must outlive the installation.
void InstallComPort(int port, SerialLine* line);
void RemoveComPort(int port);
// The line installed on port 1 or 2, nullptr when the port has none.
const SerialLine* ComPortLine(int port);
// Tests: a UART at COM port (1 or 2) over a test's line, with the real 18.2 Hz
// tick source switched off, so the UART gets its ticks from RunTimerTick only.
void InstallUart(int port, SerialLine* line);
// Tests: takes the UART of InstallUart away again.
void RemoveUart(int port);
