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

#include <atomic>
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
// The 8259's request register.
extern constinit std::atomic<uint8_t> requestRegister;
// Request lines raised by the lock's holder, kept under the lock: a device
// that raises and lowers its line while the holder has interrupts disabled
// (the UART in the driver's own service pass, once per byte sent) changes
// nothing anyone else sees. What is still raised reaches the request register
// when the holder lets go.
extern constinit uint8_t heldRequests;
void RequestUnheld(int irq);
// Device activity: one flag read around each interrupt handler, one by the
// tick source once per tick (see NoteDeviceActivity).
extern constinit std::atomic<bool> handlerActivity;
extern constinit std::atomic<bool> tickActivity;
void WakeTickNow();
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

// True while this thread holds the interrupt lock.
inline bool InterruptsHeldHere() {
  return interrupt_flag_detail::inHandler || interrupt_flag_detail::disableDepth > 0;
}

// Hardware interrupt: vector number run holding the interrupt lock; called by the
// interrupt sources (UART, timer) from whatever thread they live on. A vector
// that is empty does nothing. A thread that already holds the lock (interrupts
// disabled there, or inside a handler) gets the interrupt when it lets go, as a
// CPU takes a pending interrupt at STI; any other thread waits for the lock, so
// it must not hold a lock that task code with interrupts disabled may need.
void DeliverHardwareInterrupt(uint8_t number);
// A device's request line to the 8259 rose (irq 0-7): latched, and vector 8+irq
// is delivered as above once the line is unmasked in port 21h.
// The lock's holder only notes the rise (inline: the service pass raises and
// withdraws the UART's line once per byte sent).
inline void RequestInterrupt(int irq) {
  if (irq < 0 || irq > 7) return;
  if (InterruptsHeldHere()) {
    interrupt_flag_detail::heldRequests |= static_cast<uint8_t>(1 << irq);
    return;
  }
  interrupt_flag_detail::RequestUnheld(irq);
}
// The request line fell again before the request was taken: the 8259 needs it
// high until the interrupt is acknowledged, so the request is gone (the PC's
// answer would be a spurious IRQ 7, which nothing here handles). A driver that
// polled the condition away with interrupts disabled then gets no empty pass.
inline void WithdrawInterrupt(int irq) {
  using namespace interrupt_flag_detail;
  if (irq < 0 || irq > 7) return;
  const uint8_t bit = static_cast<uint8_t>(1 << irq);
  if (InterruptsHeldHere()) heldRequests &= static_cast<uint8_t>(~bit);
  if (requestRegister.load(std::memory_order_acquire) & bit)
    requestRegister.fetch_and(static_cast<uint8_t>(~bit), std::memory_order_acq_rel);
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
// line, a modem line). Devices call it, several times per byte sent; cheap
// when repeated.
inline void NoteDeviceActivity() {
  using namespace interrupt_flag_detail;
  handlerActivity.store(true, std::memory_order_relaxed);
  // Stored in sequential order against the tick source's "asleep" mark
  // (tick_source.cpp): either the change sees the tick asleep and wakes it, or
  // the tick sees the change before it sleeps. A second note before the tick
  // has taken the first adds nothing.
  if (!tickActivity.load(std::memory_order_relaxed)) tickActivity.store(true);
  // Under the interrupt lock the wake waits for the lock's release, after the
  // handler's own wake of the task: the change is handled first.
  if (!InterruptsHeldHere()) WakeTickNow();
}
// For the tick source: true when a device changed since the last call.
bool TakeTickActivity();
// The tick source's waker, called when a device changes (at once, or at the
// release of the interrupt lock the change was made under). nullptr: none.
void SetDeviceChangeWaker(void (*wake)());
