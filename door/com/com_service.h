// The driver's interrupt-level code: the service pass, the two port interrupt
// entries, the tick handler with its watchdog, the hooks on the terminate,
// DOS-service and idle interrupts, and RestoreVectors, which puts back every
// vector the driver took.
#pragma once

#include "door/machine/low_memory.h"

// One service pass for port index 0 (COM1) or 1 (COM2). Runs at interrupt level
// or with interrupts disabled.
void ServicePort(int index);

void Com1InterruptEntry(CpuRegisters& regs);
void Com2InterruptEntry(CpuRegisters& regs);
void ComTickHandler(CpuRegisters& regs);

void ComTerminateHook(CpuRegisters& regs);
void ComDosServiceHook(CpuRegisters& regs);
void ComIdleHook(CpuRegisters& regs);

void RestoreVectors();
