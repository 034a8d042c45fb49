// The bus is read at every port access (several per byte sent) and changed
// only when a device is mapped.
#include "door/machine/io_bus.h"

#include <atomic>
#include <cassert>

#include "door/machine/interrupts.h"
#include "door/machine/pc_hardware.h"

namespace {

constexpr int DeviceRegisters = 8;
constexpr uint8_t FloatingBus = 0xFF;

// Devices decode blocks of eight ports at a base that is a multiple of eight,
// below 400h (the ISA bus's 10-bit I/O space): one slot per block, one atomic
// pointer and nothing else.
constexpr int Blocks = 0x400 / DeviceRegisters;
constinit std::atomic<PortDevice*> blocks[Blocks] = {};

PortDevice* DeviceAt(uint16_t port) {
  const unsigned block = port / DeviceRegisters;
  return block < Blocks ? blocks[block].load(std::memory_order_acquire) : nullptr;
}

}  // namespace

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
    if (value == PicNonSpecificEoi) PicEndOfInterrupt();
    return;
  }
  if (port == PicMaskPort) {
    PicSetMask(value);
    return;
  }
  if (PortDevice* device = DeviceAt(port)) device->WriteRegister(port % DeviceRegisters, value);
}
