// The PC's memory-mapped and I/O-mapped pieces that the serial driver touches:
// the 256-entry vector table, software interrupts through it, the BIOS table of
// serial ports at 0040h:0000h, and the I/O bus (the 8259's ports and the UART
// register blocks). Vectors and the BIOS table are atomics: interrupt sources on
// other threads read them while task code sets them.
#include <atomic>
#include <mutex>
#include <vector>

#include "door/serial/machine.h"
#include "door/serial/pic.h"
#include "door/serial/port_device.h"

namespace {

constexpr uint16_t PicCommandPort = 0x20;
constexpr uint16_t PicMaskPort = 0x21;
constexpr uint8_t NonSpecificEndOfInterrupt = 0x20;
constexpr int DeviceRegisters = 8;
constexpr int DeviceSlots = 4;
constexpr uint8_t FloatingBus = 0xFF;

std::atomic<InterruptVector> vectorTable[256];
std::atomic<uint16_t> biosComPorts[4];

struct MappedDevice {
  uint16_t base = 0;
  PortDevice* device = nullptr;
};

struct BusMap {
  MappedDevice slots[DeviceSlots];
};

// The bus is read at every port access (several per byte sent) and changed
// only when a device is mapped: readers take the current map without a lock;
// a change publishes a new map. Old maps are kept, since a reader on another
// thread may still be looking at one (a few dozen bytes per mapping).
// The map in use is a plain global (no guard on the way to it); the maps it has
// pointed to live until the process ends, since any thread may still read one.
constinit const BusMap emptyBus{};
constinit std::atomic<const BusMap*> currentBus{&emptyBus};

struct Bus {
  std::mutex mutex;  // serialises changes
  std::vector<const BusMap*> retired;
};

Bus& TheBus() {
  static Bus* bus = new Bus;  // used until the process ends, by any thread
  return *bus;
}

PortDevice* DeviceAt(uint16_t port, int& offset) {
  const BusMap* map = currentBus.load(std::memory_order_acquire);
  for (const MappedDevice& slot : map->slots) {
    if (!slot.device || port < slot.base || port >= slot.base + DeviceRegisters) continue;
    offset = port - slot.base;
    return slot.device;
  }
  return nullptr;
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
  Bus& bus = TheBus();
  std::lock_guard<std::mutex> lock(bus.mutex);
  const BusMap* old = currentBus.load(std::memory_order_relaxed);
  auto* map = new BusMap(*old);
  for (MappedDevice& slot : map->slots)
    if (slot.device && slot.base == base) slot = MappedDevice{};
  for (MappedDevice& slot : map->slots) {
    if (!device || slot.device) continue;
    slot = MappedDevice{base, device};
    break;
  }
  currentBus.store(map, std::memory_order_release);
  if (old != &emptyBus) bus.retired.push_back(old);
}

uint8_t InPort(uint16_t port) {
  if (port == PicCommandPort) return PicRequests();
  if (port == PicMaskPort) return PicMask();
  int offset = 0;
  if (PortDevice* device = DeviceAt(port, offset)) return device->ReadRegister(offset);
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
  int offset = 0;
  if (PortDevice* device = DeviceAt(port, offset)) device->WriteRegister(offset, value);
}
