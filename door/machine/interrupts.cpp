// The interrupt flag and the 8259 under it. Disabling interrupts takes one
// process-wide lock word; a hardware interrupt is run by whichever thread holds
// it, with a thread-local "in handler" mark under which CLI and STI change
// nothing. Requests that arrive while the word is held stay pending and are run
// by the holder when it lets go, so an interrupt source never waits on its own
// thread, a device's request line never waits on another thread, and a pending
// request is never lost.
//
// The state is never destroyed: the tick thread or a line's I/O thread may
// still deliver while the process exits.
#include "door/machine/interrupts.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "door/machine/low_memory.h"
#include "door/machine/machine_wake.h"
#include "door/machine/pc_hardware.h"

using interrupt_flag_detail::heldRequests;
using interrupt_flag_detail::inHandler;
using interrupt_flag_detail::requestRegister;
using interrupt_flag_detail::handlerActivity;
using interrupt_flag_detail::tickActivity;

namespace {

// The PC BIOS leaves the timer, keyboard, cascade and floppy lines unmasked and
// the serial ports' lines (3 and 4) masked.
constexpr uint8_t PowerOnMask = 0xB8;

// The lock word. Held: a thread has interrupts disabled or runs a handler.
// Waiters: a thread sleeps on the word for it. Pending: a request or a vector was
// posted since the holder last looked, so its release (a compare-and-swap on the
// whole word) fails and it runs them first. The task disables and enables
// interrupts several times for every byte it sends, so the common case is one
// compare-and-swap each way and no system call.
constexpr uint32_t Held = 1;
constexpr uint32_t Waiters = 2;
constexpr uint32_t Pending = 4;

struct InterruptState {
  std::atomic<uint32_t> word{0};
  std::atomic<uint64_t> pendingVectors[4] = {};  // DeliverHardwareInterrupt requests
  std::atomic<uint8_t> mask{PowerOnMask};
  std::atomic<uint32_t> endOfInterrupts{0};
};

// Constant-initialised and trivially destroyed: there from before main until the
// process is gone, so the tick thread or a line's I/O thread may still deliver
// while it exits, and no guard is passed on the way to it.
constinit InterruptState interruptState;
static_assert(std::is_trivially_destructible_v<InterruptState>);

InterruptState& State() { return interruptState; }

thread_local bool owning = false;  // this thread holds the lock word

// A sleeping tick is woken by the change that gives it work (at once, or when
// the interrupt lock it was made under is let go).
constinit std::atomic<void (*)()> deviceChangeWaker{nullptr};

void WakeTick() {
  if (void (*wake)() = deviceChangeWaker.load()) wake();
}

// At the interrupt lock's release: changes under the lock left the tick's wake
// to here.
void WakeTickAfterChange() {
  if (tickActivity.load()) WakeTick();
}

void Acquire(InterruptState& state) {
  uint32_t word = state.word.load(std::memory_order_relaxed);
  for (;;) {
    if (!(word & Held)) {
      if (state.word.compare_exchange_weak(word, word | Held, std::memory_order_acquire,
                                           std::memory_order_relaxed))
        break;
      continue;
    }
    if (!(word & Waiters) &&
        !state.word.compare_exchange_weak(word, word | Waiters, std::memory_order_relaxed))
      continue;
    state.word.wait(word | Waiters, std::memory_order_relaxed);
    word = state.word.load(std::memory_order_relaxed);
  }
  owning = true;
}

// Takes the word if nobody holds it; false when another thread does (it runs
// what was posted before it lets go).
bool TryAcquire(InterruptState& state) {
  uint32_t word = state.word.load(std::memory_order_relaxed);
  while (!(word & Held)) {
    if (state.word.compare_exchange_weak(word, word | Held, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
      owning = true;
      return true;
    }
  }
  return false;
}

// Posted after the request itself is stored: a holder that let go before this
// is seen as not holding by the poster, any other finds Pending at its release.
// True when the poster must run it (nobody held the word).
bool Post(InterruptState& state) {
  uint32_t before = state.word.fetch_or(Pending, std::memory_order_acq_rel);
  return !(before & Held);
}

// The next interrupt to run: the pending vectors first (the timer's line has the
// 8259's highest priority), then unmasked requests, lowest line first.
std::optional<uint8_t> TakeNext(InterruptState& state) {
  for (int word = 0; word < 4; ++word) {
    uint64_t bits = state.pendingVectors[word].load(std::memory_order_acquire);
    while (bits) {
      const int bit = __builtin_ctzll(bits);
      const uint64_t one = uint64_t{1} << bit;
      if (state.pendingVectors[word].fetch_and(~one, std::memory_order_acq_rel) & one)
        return static_cast<uint8_t>(word * 64 + bit);
      bits &= ~one;
    }
  }
  for (;;) {
    uint8_t requests = requestRegister.load(std::memory_order_acquire);
    uint8_t ready = requests & ~state.mask.load(std::memory_order_relaxed);
    if (!ready) return std::nullopt;
    const int irq = __builtin_ctz(ready);
    const uint8_t one = static_cast<uint8_t>(1 << irq);
    if (requestRegister.fetch_and(static_cast<uint8_t>(~one), std::memory_order_acq_rel) & one)
      return static_cast<uint8_t>(FirstIrqVector + irq);
  }
}

// Marks the handler for its duration, also when a test's program end unwinds it.
class HandlerMark {
 public:
  HandlerMark() { inHandler = true; }
  ~HandlerMark() { inHandler = false; }
};

void RunHandler(uint8_t number) {
  handlerActivity.store(false, std::memory_order_relaxed);
  {
    HandlerMark mark;
    InterruptVector handler = GetVector(number);
    CpuRegisters regs;
    if (handler) handler(regs);
  }
  if (handlerActivity.load(std::memory_order_relaxed)) RaiseMachineWake();
}

// The holder's raised lines go to the request register (under the mask, as
// the 8259 latches them); true when one of them is to run now.
bool PublishHeldRequests(InterruptState& state) {
  if (!heldRequests) return false;
  const uint8_t raised = heldRequests;
  heldRequests = 0;
  requestRegister.fetch_or(raised, std::memory_order_acq_rel);
  return raised & ~state.mask.load(std::memory_order_relaxed);
}

// Runs everything posted while this thread holds the word. If a handler
// unwinds (a test's program end), the word is let go on the way out, with
// Pending kept for the next holder, so interrupts cannot stay disabled for good.
void RunPosted(InterruptState& state) {
  struct UnwindRelease {
    InterruptState& state;
    bool done = false;
    ~UnwindRelease() {
      if (done) return;
      if (PublishHeldRequests(state)) state.word.fetch_or(Pending, std::memory_order_relaxed);
      owning = false;
      uint32_t word = state.word.fetch_and(~(Held | Waiters), std::memory_order_release);
      if (word & Waiters) state.word.notify_all();
    }
  } guard{state};
  state.word.fetch_and(~Pending, std::memory_order_acq_rel);
  while (auto number = TakeNext(state)) RunHandler(*number);
  guard.done = true;
}

// Lets the word go in one compare-and-swap, unless something was posted: then
// everything pending runs first, as a CPU takes a pending interrupt at STI.
void RunPendingAndRelease(InterruptState& state) {
  uint32_t word = state.word.load(std::memory_order_relaxed);
  for (;;) {
    if ((word & Pending) || PublishHeldRequests(state)) {
      RunPosted(state);
      word = state.word.load(std::memory_order_relaxed);
      continue;
    }
    if (state.word.compare_exchange_weak(word, 0, std::memory_order_release,
                                         std::memory_order_relaxed)) {
      owning = false;
      if (word & Waiters) state.word.notify_all();
      WakeTickAfterChange();
      return;
    }
  }
}

// A request was posted by this thread: it runs now unless this thread holds the
// word already (then at its release) or another thread does (then at that one's).
void DeliverPosted(InterruptState& state) {
  if (owning) {
    Post(state);
    return;
  }
  if (!Post(state)) return;
  if (TryAcquire(state)) RunPendingAndRelease(state);
}

}  // namespace

namespace interrupt_flag_detail {

constinit thread_local int disableDepth = 0;
constinit thread_local bool inHandler = false;
constinit std::atomic<uint8_t> requestRegister{0};
constinit uint8_t heldRequests = 0;
constinit std::atomic<bool> handlerActivity{false};
constinit std::atomic<bool> tickActivity{false};

void RequestUnheld(int irq) {
  InterruptState& state = State();
  requestRegister.fetch_or(static_cast<uint8_t>(1 << irq), std::memory_order_acq_rel);
  if (state.mask.load(std::memory_order_acquire) & (1 << irq)) return;
  DeliverPosted(state);
}

void WakeTickNow() { WakeTick(); }

void AcquireOutermost() { Acquire(State()); }

void ReleaseOutermost() { RunPendingAndRelease(State()); }

}  // namespace interrupt_flag_detail

// The caller waits until the vector has run: the timer delivers every tick, and
// a second tick posted before the first ran would be lost in the pending bit.
void DeliverHardwareInterrupt(uint8_t number) {
  InterruptState& state = State();
  state.pendingVectors[number / 64].fetch_or(uint64_t{1} << (number % 64),
                                             std::memory_order_acq_rel);
  Post(state);
  if (owning) return;
  Acquire(state);
  RunPendingAndRelease(state);
}

uint8_t PicMask() { return State().mask.load(std::memory_order_acquire); }

void PicSetMask(uint8_t mask) {
  InterruptState& state = State();
  state.mask.store(mask, std::memory_order_release);
  if (requestRegister.load(std::memory_order_acquire) & ~mask) DeliverPosted(state);
}

uint8_t PicRequests() {
  const uint8_t held = InterruptsHeldHere() ? heldRequests : 0;
  return requestRegister.load(std::memory_order_acquire) | held;
}

void PicEndOfInterrupt() { State().endOfInterrupts.fetch_add(1, std::memory_order_relaxed); }

uint32_t PicEndOfInterruptCount() {
  return State().endOfInterrupts.load(std::memory_order_relaxed);
}

bool TakeTickActivity() { return tickActivity.exchange(false); }

void SetDeviceChangeWaker(void (*wake)()) { deviceChangeWaker.store(wake); }
