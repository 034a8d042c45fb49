// The PC's memory-mapped and I/O-mapped pieces that the serial driver touches:
// the 256-entry vector table, software interrupts through it, the BIOS table of
// serial ports at 0040h:0000h, and the I/O bus (the 8259's ports and the UART
// register blocks). Vectors and the BIOS table are atomics: interrupt sources on
// other threads read them while task code sets them.
#include <atomic>
#include <cassert>

#include "door/serial/machine.h"
#include "door/serial/pic.h"
#include "door/serial/port_device.h"

namespace {

constexpr uint16_t PicCommandPort = 0x20;
constexpr uint16_t PicMaskPort = 0x21;
constexpr uint8_t NonSpecificEndOfInterrupt = 0x20;
constexpr int DeviceRegisters = 8;
constexpr uint8_t FloatingBus = 0xFF;

std::atomic<InterruptVector> vectorTable[256];
std::atomic<uint16_t> biosComPorts[4];

// Devices decode blocks of eight ports at a base that is a multiple of eight,
// below 400h (the ISA bus's 10-bit I/O space): one slot per block. The bus is
// read at every port access (several per byte sent) and changed only when a
// device is mapped, so a slot is one atomic pointer and nothing else.
constexpr int Blocks = 0x400 / DeviceRegisters;
constinit std::atomic<PortDevice*> blocks[Blocks] = {};

PortDevice* DeviceAt(uint16_t port) {
  const unsigned block = port / DeviceRegisters;
  return block < Blocks ? blocks[block].load(std::memory_order_acquire) : nullptr;
}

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

void MapPortDevice(uint16_t base, PortDevice* device) {
  assert(base % DeviceRegisters == 0 && base / DeviceRegisters < Blocks);
  if (base % DeviceRegisters != 0 || base / DeviceRegisters >= Blocks) return;
  blocks[base / DeviceRegisters].store(device, std::memory_order_release);
}

uint8_t InPort(uint16_t port) {
  if (port == PicCommandPort) return PicRequests();
  if (port == PicMaskPort) return PicMask();
  if (PortDevice* device = DeviceAt(port)) return device->ReadRegister(port % DeviceRegisters);
  return FloatingBus;
}

void OutPort(uint16_t port, uint8_t value) {
  if (port == PicCommandPort) {
    if (value == NonSpecificEndOfInterrupt) PicEndOfInterrupt();
    return;
  }
  if (port == PicMaskPort) {
    PicSetMask(value);
    return;
  }
  if (PortDevice* device = DeviceAt(port)) device->WriteRegister(port % DeviceRegisters, value);
}
