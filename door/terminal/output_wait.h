// Waiting for the caller to take output: a stalled line, a caller who holds his
// output, and the run's limits meanwhile.
#pragma once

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
