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
#include "door/serial/tick_source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "door/serial/device_activity.h"
#include "door/serial/machine.h"

namespace {

constexpr uint8_t TimerTickVector = 0x1C;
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
};

// Set (sequentially ordered) while the thread sleeps for want of work; a
// device change that sees it clears it under the mutex and notifies. Read at
// every device change, so it is a plain global rather than behind Source().
constinit std::atomic<bool> tickAsleep{false};

TickSource& Source() {
  static TickSource* source = new TickSource;
  return *source;
}

// One tick, delivered with the mutex let go; false when the generation ended meanwhile.
bool Deliver(TickSource& source, std::unique_lock<std::mutex>& lock, unsigned generation) {
  lock.unlock();
  DeliverHardwareInterrupt(TimerTickVector);
  lock.lock();
  return source.generation == generation;
}

// Sleeps until a device changes (or the generation ends); false when it ended.
bool SleepUntilWork(TickSource& source, std::unique_lock<std::mutex>& lock, unsigned generation) {
  tickAsleep.store(true);
  if (!TakeTickActivity())
    source.wake.wait(lock, [&] { return !tickAsleep.load() || source.generation != generation; });
  tickAsleep.store(false);
  return source.generation == generation;
}

void TickLoop(unsigned generation) {
  TickSource& source = Source();
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();  // when the last tick was due
  int quiet = 0;
  std::unique_lock<std::mutex> lock(source.mutex);
  TakeTickActivity();  // what opening the port did is before the first tick
  for (;;) {
    bool over = source.wake.wait_until(lock, last + TickPeriod,
                                       [&] { return source.generation != generation; });
    if (over || !Deliver(source, lock, generation)) return;
    last += TickPeriod;
    auto now = Clock::now();
    if (last + TickPeriod < now) last = now;  // ticks missed while blocked are not made up
    quiet = TakeTickActivity() ? 0 : quiet + 1;
    if (quiet < QuietTicksBeforeSleep) continue;
    if (!SleepUntilWork(source, lock, generation)) return;
    // The ticks that fell due while asleep, in order, at the next tick's time:
    // the change that woke the thread (a key, say) is handled first, without
    // the ticks' service passes in its way.
    auto slept = (Clock::now() - last) / TickPeriod;
    if (source.wake.wait_until(lock, last + (slept + 1) * TickPeriod,
                               [&] { return source.generation != generation; }))
      return;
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
  source.running = true;
  source.thread = std::thread(TickLoop, ++source.generation);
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
  tickAsleep.store(false);
  source.wake.notify_all();
}

bool TickSourceAsleep() { return tickAsleep.load(); }
