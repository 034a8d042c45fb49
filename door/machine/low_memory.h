// The PC's low memory as the driver sees it: the 256-entry interrupt vector
// table at 0000h, software interrupts through it (DOS requests go through
// vector 21h as on the real machine), and the BIOS data area's table of serial
// ports at 0040h:0000h.
#pragma once

#include <cstdint>

struct CpuRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;  // set by a handler that reports failure
  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
};

// A vector is a handler; an empty vector is nullptr (segment 0 on the PC).
using InterruptVector = void (*)(CpuRegisters&);

InterruptVector GetVector(uint8_t number);
void SetVector(uint8_t number, InterruptVector handler);

// Software interrupt: INT number with the registers (DOS requests are number 21h).
void CallInterrupt(uint8_t number, CpuRegisters& regs);

// BIOS data area, 0040h:0000h (COM1) and 0040h:0002h (COM2): 0 = no port.
uint16_t BiosComPortBase(int index);  // index 0..3
void SetBiosComPortBase(int index, uint16_t base);
