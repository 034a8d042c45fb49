// The I/O bus: the 8259's ports 20h (end of interrupt, request register) and
// 21h (mask), and devices that decode a block of eight registers at a base
// address (the UARTs at 3F8h and 2F8h). InPort/OutPort hand an access inside a
// block to its device; a port nobody decodes reads FFh, as a floating ISA bus
// does.
//
// The bus is read at every port access (several per byte sent) and changed
// only when a device is mapped, so the way to a device is inline.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "door/machine/pc_hardware.h"

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t ReadRegister(int offset) = 0;
  virtual void WriteRegister(int offset, uint8_t value) = 0;
  // The bytes written to one register in a row, where the device can tell that
  // the reads a driver makes between them would show nothing new: how many of
  // the writes it stands for (from the first on), 0 when the driver is to make
  // them one by one.
  virtual size_t WriteRun(int offset, const uint8_t* bytes, size_t count) {
    (void)offset;
    (void)bytes;
    (void)count;
    return 0;
  }
};

// Puts a device at base, a multiple of eight below 400h (nullptr takes whatever
// is there away). The device must outlive its mapping.
void MapPortDevice(uint16_t base, PortDevice* device);

namespace io_bus_detail {
// Devices decode blocks of eight ports at a base that is a multiple of eight,
// below 400h (the ISA bus's 10-bit I/O space): one slot per block.
constexpr int DeviceRegisters = 8;
constexpr unsigned Blocks = 0x400 / DeviceRegisters;
extern constinit std::atomic<PortDevice*> blocks[Blocks];

inline PortDevice* DeviceAt(uint16_t port) {
  const unsigned block = port / DeviceRegisters;
  return block < Blocks ? blocks[block].load(std::memory_order_acquire) : nullptr;
}

uint8_t InPortUndecoded(uint16_t port);  // the 8259's ports and the floating bus
void OutPortUndecoded(uint16_t port, uint8_t value);
}  // namespace io_bus_detail

inline uint8_t InPort(uint16_t port) {
  using namespace io_bus_detail;
  if (port != PicCommandPort && port != PicMaskPort)
    if (PortDevice* device = DeviceAt(port)) return device->ReadRegister(port % DeviceRegisters);
  return InPortUndecoded(port);
}

inline void OutPort(uint16_t port, uint8_t value) {
  using namespace io_bus_detail;
  if (port != PicCommandPort && port != PicMaskPort)
    if (PortDevice* device = DeviceAt(port))
      return device->WriteRegister(port % DeviceRegisters, value);
  OutPortUndecoded(port, value);
}

// A run of writes to one port, as PortDevice::WriteRun: 0 where no device
// takes it.
inline size_t OutPortRun(uint16_t port, const uint8_t* bytes, size_t count) {
  using namespace io_bus_detail;
  if (port != PicCommandPort && port != PicMaskPort)
    if (PortDevice* device = DeviceAt(port))
      return device->WriteRun(port % DeviceRegisters, bytes, count);
  return 0;
}
