// The door's operations on the serial driver: open, carrier, input, draining.
#pragma once

#include <string>

// Opens the run's port at its speed, 8N1 (7E1 for 7 data bits); a refusal ends
// the program with "Error N opening comm port" and the reason.
void OpenComPort();
// 1 while the caller's carrier is present (always in a local run), else 0.
void CarrierStatus(int& status);
// How many of the caller's characters wait to be read; a telnet line end's LF
// or NUL after a CR is not counted.
void RemoteCharCount(int& count);
// The caller's next character, or character left as it was when none waits.
void ReadRemoteChar(std::string& character);
// Gives back the character just read: the next read takes it again.
void UnreadRemoteChar(char character);
// Returns once everything sent has left the port, the run's end dropped it, or
// the caller holds his output (the rest goes out, in order, as he takes it).
void WaitOutputDrained();
// The end of a run: returns once the caller has taken everything, or his line
// stalled and the rest was dropped.
void FinishOutput();
// The caller has taken none of the output waiting for him for a moment; his keys
// wait until he takes output again.
bool CallerHoldsOutput();
// The driver's send queue was last seen empty by WaitOutputDrained, and nothing
// was queued since (NoteOutputQueued comes before every ComWrite).
bool OutputQueueSeenEmpty();
// Output is about to be queued: the queue is no longer known to be empty.
void NoteOutputQueued();
// Tests: no CR just read, no byte held back after one.
void ResetRemoteInput();
// A hang-up signal or a carrier gone: the carrier-loss handling (once the exit
// runs, a signal no longer restarts it).
void RequireCarrier();
