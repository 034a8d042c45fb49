// The driver's hooks on the terminate, DOS-service and idle interrupts, and
// RestoreVectors, which puts back every vector the driver took.
#pragma once

#include "door/machine/low_memory.h"

void ComTerminateHook(CpuRegisters& regs);
void ComDosServiceHook(CpuRegisters& regs);
void ComIdleHook(CpuRegisters& regs);

void RestoreVectors();
