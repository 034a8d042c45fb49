// The vector table and the BIOS port table are atomics: interrupt sources on
// other threads read them while task code sets them.
#include "door/machine/low_memory.h"

#include <atomic>

namespace {

std::atomic<InterruptVector> vectorTable[256];
std::atomic<uint16_t> biosComPorts[4];

}  // namespace

InterruptVector GetVector(uint8_t number) { return vectorTable[number].load(); }

void SetVector(uint8_t number, InterruptVector handler) { vectorTable[number].store(handler); }

void CallInterrupt(uint8_t number, CpuRegisters& regs) {
  if (InterruptVector handler = GetVector(number)) handler(regs);
}

uint16_t BiosComPortBase(int index) {
  return index >= 0 && index < 4 ? biosComPorts[index].load() : 0;
}

void SetBiosComPortBase(int index, uint16_t base) {
  if (index >= 0 && index < 4) biosComPorts[index].store(base);
}
