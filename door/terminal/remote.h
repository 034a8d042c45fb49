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
// Pauses for seconds on the door clock, watching the carrier.
void Delay(double seconds);
// Every wait loop calls it: a hang-up or termination signal ends the run as a
// lost carrier (also in local mode), once; so does a local run's console that
// went away.
void CheckHangupSignal();
// What the driver said is still to be sent, and how much it sent since the last
// look: every look at the send queue is told here, so the waits know when the
// line last took a byte.
void NoteTransmit(int sent, int pending);
// The line has taken nothing for a moment while output waits: the caller holds it.
bool OutputHeldUp();
// One pass of a wait for the caller to take output (after NoteTransmit); forRoom:
// a send waits for room in the queue. The sysop's keys act at once. A line that
// takes nothing for a while is stalled; the run's limits then hold as they do at
// a prompt: the caller's time and five minutes without a byte taken end the run
// through the exit, and what is still unsent is dropped. A run already ending
// stops waiting there and drops the rest, and does not wait for room at all for
// a caller who holds his output. Otherwise it sleeps until the line has news.
void OutputWaitPass(bool forRoom);
// A key wait while the caller holds his output: five minutes without a byte
// taken end the run; gives the door second by which to look again.
double HeldOutputPass();
// The run ended while the caller took no output: nothing more is sent.
bool OutputDropped();
// A new run, and tests: output is sent again, the line's progress forgotten.
void ResetOutputDropped();
// Tests: no CR just read, no byte held back after one.
void ResetRemoteInput();
// A hang-up signal or a carrier gone: the carrier-loss handling (once the exit
// runs, a signal no longer restarts it).
void RequireCarrier();
