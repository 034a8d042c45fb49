// The PC under the serial driver: interrupt vectors, the interrupt flag, the
// 8259 interrupt controller's ports, the BIOS table of serial ports and software
// interrupts (DOS requests go through vector 21h like on the real machine).
//
// Interrupt flag: disabling interrupts takes one process-wide lock, and every
// hardware interrupt handler runs holding it, so handlers and task-level code with
// interrupts disabled never overlap. Inside a handler, enabling and disabling
// interrupts change nothing (handlers are not nested: one legal order of what the
// driver allows).
//
// Waking: the CPU's HLT. A hardware interrupt whose handler changed a device
// (a byte taken or sent, a modem-status change read) raises the wake event, so
// a task waiting in the platform sees a byte, a drained transmitter or a carrier
// change at once; a handler that found nothing to do (a watchdog pass on a quiet
// line) wakes no one.
#pragma once

#include <cstdint>

struct CpuRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;  // set by a handler that reports failure
  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
};

// A vector is a handler; an empty vector is nullptr (segment 0 on the PC).
using InterruptVector = void (*)(CpuRegisters&);

InterruptVector GetVector(uint8_t number);
void SetVector(uint8_t number, InterruptVector handler);

// Software interrupt: INT number with the registers (DOS requests are number 21h).
void CallInterrupt(uint8_t number, CpuRegisters& regs);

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

// I/O ports: 20h (end of interrupt), 21h (interrupt mask), and the UARTs'
// registers at their base addresses.
uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

// BIOS data area, 0040h:0000h (COM1) and 0040h:0002h (COM2): 0 = no port.
uint16_t BiosComPortBase(int index);  // index 0..3
void SetBiosComPortBase(int index, uint16_t base);

// A device changed in a way the driver could see: a register written, a
// byte taken from or handed to it, a line event (a byte arriving, room on the
// line, a modem line). Devices call it; cheap when repeated.
void NoteDeviceActivity();

// The wake event (an eventfd): readable after an interrupt was delivered.
int MachineWakeFd();
void RaiseMachineWake();
void ClearMachineWake();

// The HLT: a task about to block until the wake event or a time-out calls it
// first; every line of the serial platform hears of it (one that gathers
// output has it written now).
void MachineHalting();
