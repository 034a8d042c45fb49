// Device activity: two flags that every change of a device sets, one read
// around each interrupt handler, one by the tick source once per tick; and a
// sleeping tick is woken by the change that gives it work (at once, or when the
// interrupt lock it was made under is let go).
#include "door/serial/device_activity.h"

#include <atomic>

#include "door/serial/machine.h"
#include "door/serial/tick_source.h"

namespace {

std::atomic<bool> handlerActivity{false};
// Stored and read in sequential order against the tick source's "asleep" mark
// (tick_source.cpp): either the change sees the tick asleep and wakes it, or the
// tick sees the change before it sleeps.
std::atomic<bool> tickActivity{false};

}  // namespace

void NoteDeviceActivity() {
  handlerActivity.store(true, std::memory_order_relaxed);
  // A second note before the tick has taken the first adds nothing.
  if (!tickActivity.load(std::memory_order_relaxed)) tickActivity.store(true);
  // Under the interrupt lock the wake waits for the lock's release, after the
  // handler's own wake of the task: the change is handled first.
  if (!InterruptsHeldHere()) WakeSleepingTick();
}

void WakeTickAfterChange() {
  if (tickActivity.load()) WakeSleepingTick();
}

void BeginHandlerActivity() { handlerActivity.store(false, std::memory_order_relaxed); }

bool HandlerChangedDevices() { return handlerActivity.load(std::memory_order_relaxed); }

bool TakeTickActivity() { return tickActivity.exchange(false); }
