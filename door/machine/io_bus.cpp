// The bus's device table and the ports no device decodes: the 8259's two and
// the floating bus.
#include "door/machine/io_bus.h"

#include <cassert>

#include "door/machine/interrupts.h"

namespace {

constexpr uint8_t FloatingBus = 0xFF;

}  // namespace

namespace io_bus_detail {

constinit std::atomic<PortDevice*> blocks[Blocks] = {};

uint8_t InPortUndecoded(uint16_t port) {
  if (port == PicCommandPort) return PicRequests();
  if (port == PicMaskPort) return PicMask();
  return FloatingBus;
}

void OutPortUndecoded(uint16_t port, uint8_t value) {
  if (port == PicCommandPort) {
    if (value == PicNonSpecificEoi) PicEndOfInterrupt();
    return;
  }
  if (port == PicMaskPort) PicSetMask(value);
}

}  // namespace io_bus_detail

void MapPortDevice(uint16_t base, PortDevice* device) {
  using namespace io_bus_detail;
  assert(base % DeviceRegisters == 0 && base / DeviceRegisters < Blocks);
  if (base % DeviceRegisters != 0 || base / DeviceRegisters >= Blocks) return;
  blocks[base / DeviceRegisters].store(device, std::memory_order_release);
}
