// The timer tick: 18.2 times a second, vector 1Ch is delivered as a hardware
// interrupt from a thread of its own while the serial driver has a port open.
// While no device changes the source sleeps, and on the next change delivers the
// ticks it slept through before ticking on (see tick_source.cpp).
// Tests switch the real source off and tick by hand (RunTimerTick), or run it
// on a clock of their own.
#pragma once

#include <chrono>

void SetTickSourceEnabled(bool enabled);  // off also stops a running source
void StartTickSource();                   // no-op when running or switched off
void StopTickSource();
bool TickSourceRunning();

// A device changed: a source asleep for want of work wakes. The source
// registers it with the machine (SetDeviceChangeWaker) as it starts.
// A change the task makes while it runs (after TickSourceTaskRuns) does not
// wake it at once: it arms the source's timer for a tick's length, which the
// task's next wait (TickSourceTaskWaits) disarms.
void WakeSleepingTick();
// The task's wait tells the source when it ends (the task runs) and when
// the task halts to wait again, on the task's thread.
void TickSourceTaskRuns();
void TickSourceTaskWaits();
// True while the running source sleeps for want of work.
bool TickSourceAsleep();
// Tests: one timer tick (vector 1Ch) at once, as the 18.2 Hz source would.
void RunTimerTick();

// Tests: the clock the source ticks by, set before it starts (nullptr: the
// steady clock). Such a clock moves only when the test moves it, and after each
// move the test calls TickClockMoved, so a source waiting for a tick's time
// looks at the clock again.
using TickClockNow = std::chrono::steady_clock::time_point (*)();
void SetTickClock(TickClockNow now);
void TickClockMoved();
