// The driver's one module-level area: the two port records, the two 8192-byte
// ring areas, and the driver-wide flags and saved vectors. Nothing is allocated.
//
// Ring positions are offsets into the area (as on the PC, offsets in the
// driver's segment), so a ring start of 0 means "not set up". Who changes what:
// the service pass alone moves the receive write position and the transmit read
// position; the operations alone move the receive read position and the
// transmit write position; the counts are shared, changed by the operations only
// with interrupts disabled. Fields that interrupt level and task level both
// touch are atomics (Shared), so the task's unlocked reads are well defined.
#pragma once

#include <atomic>
#include <cstdint>

#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

// A field that interrupt level and task level both touch. Its writers never
// overlap: they run with interrupts disabled or in a handler (the counts, the
// flags of a service pass), or on the task's thread alone (the DOS hooks'
// depth and flags). So a count goes up or down as a load and a store, not as a
// locked read-modify-write, which matters because the driver changes several
// of them for every byte it sends. A reader on any thread sees a whole value.
template <typename T>
class Shared {
 public:
  constexpr Shared(T value = T{}) : value_(value) {}
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  T load() const { return value_.load(std::memory_order_acquire); }
  void store(T value) { value_.store(value, std::memory_order_release); }
  operator T() const { return load(); }
  Shared& operator=(T value) {
    store(value);
    return *this;
  }
  T operator++() { return Step(1); }
  T operator--() { return Step(-1); }

 private:
  T Step(int by) {
    const T value = static_cast<T>(value_.load(std::memory_order_relaxed) + by);
    store(value);
    return value;
  }
  std::atomic<T> value_;
};

constexpr uint16_t RingAreaSize = 8192;
constexpr uint16_t ReceiveAreaOffset = 0x0100;  // after the driver's variables
constexpr uint16_t TransmitAreaOffset = ReceiveAreaOffset + RingAreaSize;
constexpr int ComAreaSize = TransmitAreaOffset + RingAreaSize;

struct PortState {
  Shared<uint8_t> lineStatus{0}, modemStatus{0};  // last LSR and MSR read
  uint16_t receiveStart = 0, transmitStart = 0;
  uint16_t receiveSize = 0, transmitSize = 0;
  uint16_t base = 0;
  uint16_t ierPort = 0, iirPort = 0, lcrPort = 0, mcrPort = 0, lsrPort = 0, msrPort = 0;
  // Bytes written to the UART since the last ComTxStatus, which restarts it
  // without the lock when the ring is empty and no pass runs (none can then).
  Shared<uint16_t> sent{0};
  Shared<uint16_t> transmitCount{0}, receiveCount{0};
  uint16_t transmitRead = 0, transmitWrite = 0, receiveRead = 0, receiveWrite = 0;
  uint8_t savedDivisorLow = 0, savedDivisorHigh = 0, savedIer = 0, savedLcr = 0, savedMcr = 0;
  Shared<InterruptVector> savedVector{nullptr};
  Shared<bool> vectorSaved{false};  // the PC's "segment not 0"
  Shared<uint8_t> open{0};
};

// Beside each record, for the tick handler.
struct PortTimer {
  Shared<uint8_t> serviceOn{0};
  Shared<uint16_t> ticksSinceService{0};
};

struct ComDriverState {
  PortState ports[2];
  PortTimer timers[2];
  uint8_t area[ComAreaSize];
  Shared<uint8_t> serviceBusy{0};
  Shared<uint8_t> servicedPort{0};  // index of the port being serviced
  Shared<InterruptVector> savedTick{nullptr}, savedTerminate{nullptr}, savedDos{nullptr},
      savedIdle{nullptr};
  Shared<bool> systemVectorsSaved{false};
  Shared<uint16_t> childDepth{0};
  Shared<uint8_t> terminating{0};
  Shared<uint16_t> tickNesting{0};
  Shared<bool> endOfInterruptOwed{false};
};

namespace com_state_detail {
extern ComDriverState driverState;
}  // namespace com_state_detail

// Read for every character sent (the carrier, the queue), so inline.
inline ComDriverState& ComState() { return com_state_detail::driverState; }
// Back to the state at program load (all zero), for tests that start afresh.
void ComDriverReset();

// Per port (index 0 = COM1): its interrupt vector and its 8259 mask bit.
constexpr uint8_t PortVector[2] = {FirstIrqVector + Com1Irq, FirstIrqVector + Com2Irq};
constexpr uint8_t PortMaskBit[2] = {1 << Com1Irq, 1 << Com2Irq};

// A ring position one step on, round its area of RingAreaSize bytes (a power of
// two). A ring holds at most its size's bytes (one less than the area once the
// port's vector is hooked), so the count, not the position, says when it is full.
static_assert((RingAreaSize & (RingAreaSize - 1)) == 0);
inline uint16_t RingAdvance(uint16_t position, uint16_t start) {
  return static_cast<uint16_t>(start + ((position - start + 1) & (RingAreaSize - 1)));
}

// Port number 1 or 2.
inline bool ComPortValid(int16_t port) { return port == 1 || port == 2; }
