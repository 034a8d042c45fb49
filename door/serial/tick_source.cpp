// The 18.2 Hz timer thread. It sleeps until the next tick on a condition
// variable (no spinning), delivers vector 1Ch and goes on until it is stopped.
// Each start makes a new generation; a thread whose generation is over leaves
// its loop, so a stop never has to wait for a thread that is delivering.
//
// Its state is on the heap and never freed, and the thread is never joined at
// exit: the process may end while a tick is being delivered.
#include "door/serial/tick_source.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "door/serial/machine.h"
#include "door/serial/simulated_line.h"

namespace {

constexpr uint8_t TimerTickVector = 0x1C;
// 1193182 Hz / 65536: the PC timer's tick.
constexpr auto TickPeriod = std::chrono::nanoseconds(54925493);

struct TickSource {
  std::mutex mutex;
  std::condition_variable wake;
  bool enabled = true;
  bool running = false;
  unsigned generation = 0;
  std::thread thread;
};

TickSource& Source() {
  static TickSource* source = new TickSource;
  return *source;
}

void TickLoop(unsigned generation) {
  TickSource& source = Source();
  auto next = std::chrono::steady_clock::now() + TickPeriod;
  std::unique_lock<std::mutex> lock(source.mutex);
  for (;;) {
    bool over = source.wake.wait_until(lock, next, [&] { return source.generation != generation; });
    if (over) return;
    lock.unlock();
    DeliverHardwareInterrupt(TimerTickVector);
    lock.lock();
    next += TickPeriod;
    auto now = std::chrono::steady_clock::now();
    if (next < now) next = now + TickPeriod;  // ticks missed while blocked are not made up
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
