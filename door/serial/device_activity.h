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

// Between a key the task took in and the task waiting again (which writes the
// key's echo) or sending more than the answer's first byte, this thread's
// device changes wake a sleeping tick only afterwards: the echo goes out before
// another thread is woken. Only the thread that holds is held; other threads
// wake it at once.
void HoldTickWakesHere();
void ReleaseTickWakesHere();

// True on the task's thread while it hands the input its wait found to the line
// (MachineInputWatched): the task looks at the machine again right after, so an
// interrupt run then need not raise the wake event.
bool TaskTakingInputHere();
