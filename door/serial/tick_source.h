// The timer tick: 18.2 times a second, vector 1Ch is delivered as a hardware
// interrupt from a thread of its own while the serial driver has a port open.
// While no device changes the source sleeps, and on the next change delivers the
// ticks it slept through before ticking on (see tick_source.cpp).
// Tests switch the real source off and tick by hand (RunTimerTick).
#pragma once

void SetTickSourceEnabled(bool enabled);  // off also stops a running source
void StartTickSource();                   // no-op when running or switched off
void StopTickSource();
bool TickSourceRunning();

// A device changed: a source asleep for want of work wakes.
void WakeSleepingTick();
// True while the running source sleeps for want of work.
bool TickSourceAsleep();
// Tests: one timer tick (vector 1Ch) at once, as the 18.2 Hz source would.
void RunTimerTick();
