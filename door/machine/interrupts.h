// The interrupt flag and the 8259 interrupt controller under it.
//
// Interrupt flag: disabling interrupts takes one process-wide lock, and every
// hardware interrupt handler runs holding it, so handlers and task-level code with
// interrupts disabled never overlap. Inside a handler, enabling and disabling
// interrupts change nothing (handlers are not nested: one legal order of what the
// driver allows).
//
// Devices report each change the driver could see (NoteDeviceActivity): a
// hardware interrupt whose handler changed a device (a byte taken or sent, a
// modem-status change read) raises the machine's wake event (machine_wake.h),
// so a task waiting in the platform sees it at once; a handler that found
// nothing to do (a watchdog pass on a quiet line) wakes no one. The timer tick
// hears of changes through the waker it registers.
#pragma once

#include <cstdint>

// CLI / STI at task level. Nestable on one thread (counted).
// The nested and in-handler cases are inline (a register access inside a
// service pass is one of them, several times per byte sent); only the
// outermost CLI and STI reach the lock word.
namespace interrupt_flag_detail {
extern constinit thread_local int disableDepth;
extern constinit thread_local bool inHandler;
void AcquireOutermost();
void ReleaseOutermost();
}  // namespace interrupt_flag_detail

inline void DisableInterrupts() {
  using namespace interrupt_flag_detail;
  if (inHandler) return;
  if (disableDepth++ > 0) return;
  AcquireOutermost();
}

inline void EnableInterrupts() {
  using namespace interrupt_flag_detail;
  if (inHandler || disableDepth == 0) return;
  if (--disableDepth > 0) return;
  ReleaseOutermost();
}

inline bool InInterruptHandler() { return interrupt_flag_detail::inHandler; }

// Holds interrupts off for a scope (CLI ... STI), also when a test's program end
// unwinds through it.
class InterruptsOff {
 public:
  InterruptsOff() { DisableInterrupts(); }
  ~InterruptsOff() { EnableInterrupts(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;
};

// Hardware interrupt: vector number run holding the interrupt lock; called by the
// interrupt sources (UART, timer) from whatever thread they live on. A vector
// that is empty does nothing. A thread that already holds the lock (interrupts
// disabled there, or inside a handler) gets the interrupt when it lets go, as a
// CPU takes a pending interrupt at STI; any other thread waits for the lock, so
// it must not hold a lock that task code with interrupts disabled may need.
void DeliverHardwareInterrupt(uint8_t number);
// A device's request line to the 8259 rose (irq 0-7): latched, and vector 8+irq
// is delivered as above once the line is unmasked in port 21h.
void RequestInterrupt(int irq);
// The request line fell again before the request was taken: the 8259 needs it
// high until the interrupt is acknowledged, so the request is gone (the PC's
// answer would be a spurious IRQ 7, which nothing here handles). A driver that
// polled the condition away with interrupts disabled then gets no empty pass.
void WithdrawInterrupt(int irq);
// True while this thread holds the interrupt lock.
inline bool InterruptsHeldHere() {
  return interrupt_flag_detail::inHandler || interrupt_flag_detail::disableDepth > 0;
}

// The 8259's registers as its two I/O ports show them (io_bus.cpp decodes
// them): the mask, the request register and the end-of-interrupt command.
uint8_t PicMask();
void PicSetMask(uint8_t mask);  // a request latched under the mask is delivered now
uint8_t PicRequests();
void PicEndOfInterrupt();
uint32_t PicEndOfInterruptCount();  // commands seen since the program started

// A device changed in a way the driver could see: a register written, a
// byte taken from or handed to it, a line event (a byte arriving, room on the
// line, a modem line). Devices call it; cheap when repeated.
void NoteDeviceActivity();
// For the tick source: true when a device changed since the last call.
bool TakeTickActivity();
// The tick source's waker, called when a device changes (at once, or at the
// release of the interrupt lock the change was made under). nullptr: none.
void SetDeviceChangeWaker(void (*wake)());
