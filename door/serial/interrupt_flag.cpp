// The interrupt flag and the 8259 under it. Disabling interrupts takes one
// process-wide lock; a hardware interrupt is run by whichever thread holds that
// lock, with a thread-local "in handler" mark under which CLI and STI change
// nothing. Requests that arrive while the lock is held stay pending and are run
// by the holder when it lets go, so an interrupt source never waits on its own
// thread and a pending request is never lost.
//
// The state lives on the heap and is never freed: the tick thread or a line's
// I/O thread may still deliver while the process exits.
#include <bitset>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "door/serial/device_activity.h"
#include "door/serial/machine.h"
#include "door/serial/pic.h"

namespace {

// The PC BIOS leaves the timer, keyboard, cascade and floppy lines unmasked and
// the serial ports' lines (3 and 4) masked.
constexpr uint8_t PowerOnMask = 0xB8;
constexpr uint8_t FirstIrqVector = 0x08;

struct InterruptState {
  std::mutex mutex;  // guards the fields below; never held while a handler runs
  std::condition_variable released;
  int waiting = 0;  // threads in Acquire: a release with none to wake notifies nobody
  std::optional<std::thread::id> owner;  // the thread holding the interrupt flag
  std::bitset<256> pendingVectors;       // DeliverHardwareInterrupt requests
  uint8_t requests = 0;                  // the 8259's request register
  uint8_t mask = PowerOnMask;
  uint32_t endOfInterrupts = 0;
};

InterruptState& State() {
  static InterruptState* state = new InterruptState;
  return *state;
}

thread_local int disableDepth = 0;
thread_local bool inHandler = false;

bool OwnedHere(const InterruptState& state) {
  return state.owner && *state.owner == std::this_thread::get_id();
}

void Acquire(InterruptState& state, std::unique_lock<std::mutex>& lock) {
  if (state.owner) {
    ++state.waiting;
    state.released.wait(lock, [&] { return !state.owner; });
    --state.waiting;
  }
  state.owner = std::this_thread::get_id();
}

// The next interrupt to run: the pending vectors first (the timer's line has the
// 8259's highest priority), then unmasked requests, lowest line first.
// Every STI asks, once per byte sent: the common "nothing pending" answer must
// not walk all 256 vectors.
std::optional<uint8_t> TakeNext(InterruptState& state) {
  for (int number = 0; state.pendingVectors.any() && number < 256; ++number) {
    if (!state.pendingVectors[number]) continue;
    state.pendingVectors[number] = false;
    return static_cast<uint8_t>(number);
  }
  uint8_t ready = state.requests & ~state.mask;
  for (int irq = 0; irq < 8; ++irq) {
    if (!(ready & (1 << irq))) continue;
    state.requests &= ~(1 << irq);
    return static_cast<uint8_t>(FirstIrqVector + irq);
  }
  return std::nullopt;
}

// Marks the handler for its duration, also when a test's program end unwinds it.
class HandlerMark {
 public:
  HandlerMark() { inHandler = true; }
  ~HandlerMark() { inHandler = false; }
};

void RunHandler(uint8_t number) {
  BeginHandlerActivity();
  {
    HandlerMark mark;
    InterruptVector handler = GetVector(number);
    CpuRegisters regs;
    if (handler) handler(regs);
  }
  if (HandlerChangedDevices() && !TaskTakingInputHere()) RaiseMachineWake();
}

// Runs everything pending, then lets the lock go. Ownership is given up on every
// path, so a handler that unwinds cannot leave interrupts disabled for good.
void RunPendingAndRelease(InterruptState& state, std::unique_lock<std::mutex>& lock) {
  struct Release {
    InterruptState& state;
    std::unique_lock<std::mutex>& lock;
    ~Release() {
      if (!lock.owns_lock()) lock.lock();
      state.owner.reset();
      if (state.waiting > 0) state.released.notify_all();
    }
  } release{state, lock};
  while (auto number = TakeNext(state)) {
    lock.unlock();
    RunHandler(*number);
    lock.lock();
  }
}

// Delivers what is pending now unless this thread already holds the lock (then
// it is delivered when this thread lets go).
void DeliverPending() {
  InterruptState& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  if (OwnedHere(state)) return;
  Acquire(state, lock);
  RunPendingAndRelease(state, lock);
}

}  // namespace

void DisableInterrupts() {
  if (inHandler) return;
  if (disableDepth++ > 0) return;
  InterruptState& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  Acquire(state, lock);
}

void EnableInterrupts() {
  if (inHandler || disableDepth == 0) return;
  if (--disableDepth > 0) return;
  InterruptState& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  RunPendingAndRelease(state, lock);
}

bool InInterruptHandler() { return inHandler; }

bool InterruptsHeldHere() { return inHandler || disableDepth > 0; }

void DeliverHardwareInterrupt(uint8_t number) {
  {
    InterruptState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.pendingVectors[number] = true;
  }
  DeliverPending();
}

void RequestInterrupt(int irq) {
  if (irq < 0 || irq > 7) return;
  bool deliverable;
  {
    InterruptState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.requests |= 1 << irq;
    deliverable = !(state.mask & (1 << irq));
  }
  if (deliverable) DeliverPending();
}

uint8_t PicMask() {
  InterruptState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.mask;
}

void PicSetMask(uint8_t mask) {
  bool deliverable;
  {
    InterruptState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.mask = mask;
    deliverable = (state.requests & ~mask) != 0;
  }
  if (deliverable) DeliverPending();
}

uint8_t PicRequests() {
  InterruptState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.requests;
}

void PicEndOfInterrupt() {
  InterruptState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.endOfInterrupts;
}

uint32_t PicEndOfInterruptCount() {
  InterruptState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.endOfInterrupts;
}
