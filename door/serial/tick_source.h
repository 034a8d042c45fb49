// The timer tick: 18.2 times a second, vector 1Ch is delivered as a hardware
// interrupt from a thread of its own while the serial driver has a port open.
// Tests switch the real source off and tick by hand (RunTimerTick).
#pragma once

void SetTickSourceEnabled(bool enabled);  // off also stops a running source
void StartTickSource();                   // no-op when running or switched off
void StopTickSource();
bool TickSourceRunning();
