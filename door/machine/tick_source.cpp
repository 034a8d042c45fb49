// The 18.2 Hz timer thread. It sleeps until the next tick on a condition
// variable (no spinning), delivers vector 1Ch and goes on until it is stopped.
// Each start makes a new generation; a thread whose generation is over leaves
// its loop, so a stop never has to wait for a thread that is delivering.
//
// No tick without work: once two ticks in a row have passed with no device
// changing (so the driver's watchdog has run on a quiet line and found nothing),
// a further tick could only count up and repeat that empty pass. The thread then
// sleeps until a device changes, and delivers the ticks it slept through at the
// next tick's time, in order, before anything else is ticked: the driver's tick
// counts and its watchdog end up as if no tick had been skipped. A change (a
// byte in or out, a modem line) wakes it at once, so the watchdog is never
// further behind a change than while ticking.
//
// Its state is on the heap and never freed, and the thread is never joined at
// exit: the process may end while a tick is being delivered.
#include "door/machine/tick_source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "door/machine/interrupts.h"
#include "door/machine/machine_wake.h"
#include "door/machine/pc_hardware.h"

namespace {

using Clock = std::chrono::steady_clock;
// 1193182 Hz / 65536: the PC timer's tick.
constexpr auto TickPeriod = std::chrono::nanoseconds(54925493);
// Ticks in a row without a device change before the thread sleeps: within any
// two ticks without a service pass the watchdog runs one.
constexpr int QuietTicksBeforeSleep = 2;

struct TickSource {
  std::mutex mutex;
  std::condition_variable wake;
  bool enabled = true;
  bool running = false;
  unsigned generation = 0;
  std::thread thread;
  TickClockNow clock = nullptr;  // a test's clock; nullptr: the steady clock
  Clock::time_point changedAt;   // when the change that woke a sleeping source came
};

// Set (sequentially ordered) while the thread sleeps for want of work; a
// device change that sees it clears it under the mutex and notifies. Read at
// every device change, so it is a plain global rather than behind Source().
constinit std::atomic<bool> tickAsleep{false};

TickSource& Source() {
  static TickSource* source = new TickSource;
  return *source;
}

Clock::time_point Now(const TickSource& source) {
  return source.clock ? source.clock() : Clock::now();
}

// Waits until the clock reaches due or over() holds; true when over() holds. A
// test's clock moves only under TickClockMoved, which notifies.
template <typename Over>
bool WaitUntil(TickSource& source, std::unique_lock<std::mutex>& lock, Clock::time_point due,
               Over over) {
  if (!source.clock) return source.wake.wait_until(lock, due, over);
  source.wake.wait(lock, [&] { return over() || source.clock() >= due; });
  return over();
}

// One tick, delivered with the mutex let go; false when the generation ended meanwhile.
bool Deliver(TickSource& source, std::unique_lock<std::mutex>& lock, unsigned generation) {
  lock.unlock();
  DeliverHardwareInterrupt(TimerTickVector);
  MachineTicked();
  lock.lock();
  return source.generation == generation;
}

// Sleeps until a device changes (or the generation ends); false when it ended.
// The ticks owed are counted to the change, not to when this thread runs again.
bool SleepUntilWork(TickSource& source, std::unique_lock<std::mutex>& lock, unsigned generation) {
  tickAsleep.store(true);
  if (TakeTickActivity())
    source.changedAt = Now(source);
  else
    source.wake.wait(lock, [&] { return !tickAsleep.load() || source.generation != generation; });
  tickAsleep.store(false);
  return source.generation == generation;
}

// started: the time of the start, as if a tick had been due then.
void TickLoop(unsigned generation, Clock::time_point started) {
  TickSource& source = Source();
  std::unique_lock<std::mutex> lock(source.mutex);
  auto last = started;  // when the last tick was due
  int quiet = 0;
  TakeTickActivity();  // what opening the port did is before the first tick
  for (;;) {
    const auto ended = [&] { return source.generation != generation; };
    bool over = WaitUntil(source, lock, last + TickPeriod, ended);
    if (over || !Deliver(source, lock, generation)) return;
    last += TickPeriod;
    auto now = Now(source);
    if (last + TickPeriod < now) last = now;  // ticks missed while blocked are not made up
    quiet = TakeTickActivity() ? 0 : quiet + 1;
    if (quiet < QuietTicksBeforeSleep) continue;
    if (!SleepUntilWork(source, lock, generation)) return;
    // The ticks that fell due while asleep, in order, at the next tick's time:
    // the change that woke the thread (a key, say) is handled first, without
    // the ticks' service passes in its way.
    auto slept = (source.changedAt - last) / TickPeriod;
    if (WaitUntil(source, lock, last + (slept + 1) * TickPeriod, ended)) return;
    for (decltype(slept) i = 0; i < slept; ++i)
      if (!Deliver(source, lock, generation)) return;
    last += slept * TickPeriod;
    quiet = 0;
  }
}

// Ends the running generation. The thread is joined unless this thread could be
// the one it waits for (it holds the interrupt lock, or it is the tick thread).
void StopLocked(TickSource& source, std::unique_lock<std::mutex>& lock) {
  if (!source.running) return;
  source.running = false;
  ++source.generation;
  source.wake.notify_all();
  std::thread thread = std::move(source.thread);
  lock.unlock();
  if (InterruptsHeldHere() || thread.get_id() == std::this_thread::get_id())
    thread.detach();
  else
    thread.join();
  lock.lock();
}

void StopAtExit() {
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  if (!source.running) return;
  source.running = false;
  ++source.generation;
  source.wake.notify_all();
  source.thread.detach();
}

}  // namespace

void SetTickSourceEnabled(bool enabled) {
  TickSource& source = Source();
  std::unique_lock<std::mutex> lock(source.mutex);
  source.enabled = enabled;
  if (!enabled) StopLocked(source, lock);
}

void StartTickSource() {
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  if (!source.enabled || source.running) return;
  static bool exitHandlerSet = false;
  if (!exitHandlerSet) {
    std::atexit(StopAtExit);
    exitHandlerSet = true;
  }
  SetDeviceChangeWaker(WakeSleepingTick);
  source.running = true;
  source.thread = std::thread(TickLoop, ++source.generation, Now(source));
}

void StopTickSource() {
  TickSource& source = Source();
  std::unique_lock<std::mutex> lock(source.mutex);
  StopLocked(source, lock);
}

bool TickSourceRunning() {
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  return source.running;
}

void RunTimerTick() { DeliverHardwareInterrupt(TimerTickVector); }

void WakeSleepingTick() {
  if (!tickAsleep.load()) return;
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  if (tickAsleep.load()) source.changedAt = Now(source);
  tickAsleep.store(false);
  source.wake.notify_all();
}

bool TickSourceAsleep() { return tickAsleep.load(); }

void SetTickClock(TickClockNow now) {
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  source.clock = now;
}

void TickClockMoved() {
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  source.wake.notify_all();
}
