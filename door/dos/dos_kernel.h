// The DOS kernel at the end of the interrupt 21h and 20h chains: what DOS itself
// does with a request once every hook has seen it.
//
// Far pointers in registers: a handler is a function pointer, which does not fit
// a segment:offset pair, so the kernel keeps a table of handlers and a register
// pair carries a handle into it: segment (DS or ES) DosHandlerSegment, offset
// (DX or BX) the table index; index 0 is the empty vector.
#pragma once

#include <cstdint>

#include "door/machine/low_memory.h"

constexpr uint16_t DosHandlerSegment = 0xF000;

void InstallDosKernel();  // vectors 20h, 21h; no-op handlers on 1Ch and 28h
// The handle that names a handler in DS:DX or ES:BX.
uint16_t DosHandlerHandle(InterruptVector handler);
// The handler a handle names (nullptr for 0 or an unknown handle).
InterruptVector DosHandlerFromHandle(uint16_t handle);
