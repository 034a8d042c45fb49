// The driver's interrupt-level code: the service pass, the two port interrupt
// entries and the tick handler with its watchdog.
#pragma once

#include "door/machine/low_memory.h"

// One service pass for port index 0 (COM1) or 1 (COM2). Runs at interrupt level
// or with interrupts disabled.
void ServicePort(int index);

void Com1InterruptEntry(CpuRegisters& regs);
void Com2InterruptEntry(CpuRegisters& regs);
void ComTickHandler(CpuRegisters& regs);
