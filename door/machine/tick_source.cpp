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
// Except one the task makes while it runs between two waits (the key it read
// from a lent line, its echo): what the task changes it handles itself, and
// most often it waits again at once. Such a change arms the sleeping thread's
// timer (a timerfd) for a tick's length instead of waking it, and the task's
// next wait disarms it: a key answered within a tick costs the thread nothing,
// and its ticks stay owed to the next change that wakes it. A task that runs
// on for a tick without waiting (a listing, a search) is woken for by the
// timer, and from then on is ticked, watched and given back the lines' leases
// as after any change. The thread sleeps on that timer, which every other
// wake fires at once.
//
// Its state is on the heap and never freed, and the thread is never joined at
// exit: the process may end while a tick is being delivered.
#include "door/machine/tick_source.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "door/machine/interrupts.h"
#include "door/machine/machine_wake.h"
#include "door/machine/signal_free_thread.h"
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
  // The running generation's timer, which its thread sleeps on for want of
  // work (-1: none could be made; it sleeps on the variable, and every change
  // wakes it). The thread closes its own as it leaves.
  int timer = -1;
  Clock::time_point armedAt;  // when the task's change that armed the timer came
};

// Set (sequentially ordered) while the thread sleeps for want of work; a
// device change that sees it clears it under the mutex and notifies. Read at
// every device change, so it is a plain global rather than behind Source().
constinit std::atomic<bool> tickAsleep{false};

// Set (under the mutex) while the timer of the sleeping thread is armed by a
// change of the running task; read without it by the task's later changes.
constinit std::atomic<bool> tickArmed{false};

// On the task's thread: it runs between the end of one wait and the halt
// before the next.
constinit thread_local bool taskRuns = false;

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

void SetTimer(int timer, std::chrono::nanoseconds after) {
  itimerspec due{};
  due.it_value.tv_sec = static_cast<time_t>(after.count() / 1000000000);
  due.it_value.tv_nsec = static_cast<long>(after.count() % 1000000000);
  timerfd_settime(timer, 0, &due, nullptr);
}

// Wakes the sleeping thread now; under the mutex.
void WakeNow(TickSource& source) {
  tickArmed.store(false);
  if (source.timer >= 0) SetTimer(source.timer, std::chrono::nanoseconds(1));
  source.wake.notify_all();
}

// Waits on the timer until a wake (tickAsleep cleared, or the generation
// ended), or until the timer the task armed fires while it still runs.
void SleepOnTimer(TickSource& source, std::unique_lock<std::mutex>& lock, unsigned generation) {
  const int timer = source.timer;
  for (;;) {
    lock.unlock();
    uint64_t expirations = 0;
    const ssize_t got = read(timer, &expirations, sizeof expirations);
    lock.lock();
    if (!tickAsleep.load() || source.generation != generation) return;
    if (got > 0 && tickArmed.load()) {  // the task ran on a tick past its change
      tickArmed.store(false);
      source.changedAt = source.armedAt;
      return;
    }
    // A signal, or the task disarmed the timer after it fired: asleep still.
  }
}

// Sleeps until a device changes (or the generation ends); false when it ended.
// The ticks owed are counted to the change, not to when this thread runs again.
bool SleepUntilWork(TickSource& source, std::unique_lock<std::mutex>& lock, unsigned generation) {
  tickAsleep.store(true);
  if (TakeTickActivity())
    source.changedAt = Now(source);
  else if (source.timer >= 0)
    SleepOnTimer(source, lock, generation);
  else
    source.wake.wait(lock, [&] { return !tickAsleep.load() || source.generation != generation; });
  tickAsleep.store(false);
  return source.generation == generation;
}

// started: the time of the start, as if a tick had been due then.
void RunTicks(unsigned generation, Clock::time_point started) {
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

void TickLoop(unsigned generation, Clock::time_point started, int timer) {
  RunTicks(generation, started);
  if (timer >= 0) close(timer);
}

// Under the mutex: the generation's thread is to leave.
void EndGeneration(TickSource& source) {
  source.running = false;
  ++source.generation;
  WakeNow(source);
  source.timer = -1;  // the thread closes it
}

// Ends the running generation. The thread is joined unless this thread could be
// the one it waits for (it holds the interrupt lock, or it is the tick thread).
void StopLocked(TickSource& source, std::unique_lock<std::mutex>& lock) {
  if (!source.running) return;
  EndGeneration(source);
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
  EndGeneration(source);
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
  tickArmed.store(false);
  source.timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  source.thread = StartSignalFreeThread(
      [generation = ++source.generation, now = Now(source), timer = source.timer] {
        TickLoop(generation, now, timer);
      });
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
  if (taskRuns && tickArmed.load()) return;  // armed by an earlier change of this run
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  if (!tickAsleep.load()) return;
  if (taskRuns && source.timer >= 0) {
    if (tickArmed.load()) return;
    tickArmed.store(true);
    source.armedAt = Now(source);
    SetTimer(source.timer, TickPeriod);
    return;
  }
  source.changedAt = Now(source);
  tickAsleep.store(false);
  WakeNow(source);
}

void TickSourceTaskRuns() { taskRuns = true; }

void TickSourceTaskWaits() {
  taskRuns = false;
  if (!tickArmed.load()) return;
  TickSource& source = Source();
  std::lock_guard<std::mutex> lock(source.mutex);
  if (!tickArmed.load()) return;  // it fired, or another change woke the thread
  tickArmed.store(false);
  SetTimer(source.timer, std::chrono::nanoseconds(0));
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
