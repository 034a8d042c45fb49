// The I/O bus: the 8259's ports 20h (end of interrupt, request register) and
// 21h (mask), and devices that decode a block of eight registers at a base
// address (the UARTs at 3F8h and 2F8h). InPort/OutPort hand an access inside a
// block to its device; a port nobody decodes reads FFh, as a floating ISA bus
// does.
#pragma once

#include <cstdint>

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t ReadRegister(int offset) = 0;
  virtual void WriteRegister(int offset, uint8_t value) = 0;
};

// Puts a device at base, a multiple of eight below 400h (nullptr takes whatever
// is there away). The device must outlive its mapping.
void MapPortDevice(uint16_t base, PortDevice* device);

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
