// What the machine knows of its devices' work, for the two things that must not
// run without it: the task's wake-up after a hardware interrupt, and the timer
// tick. Devices report through NoteDeviceActivity (machine.h).
#pragma once

// Around one hardware interrupt handler (handlers run one at a time): true when
// a device changed while it ran, so the waiting task has something to look at.
void BeginHandlerActivity();
bool HandlerChangedDevices();

// For the tick source: true when a device changed since the last call.
bool TakeTickActivity();
// At the interrupt lock's release: a tick asleep is woken if a device changed
// (changes under the lock leave the wake to here).
void WakeTickAfterChange();
