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
// Returns once everything sent has left the port, or the run's end dropped it.
void WaitOutputDrained();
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
// One pass of a wait for the caller to take output (pending: bytes still to
// send). A line that takes nothing for a while is stalled; the run's limits then
// hold as they do at a prompt: the caller's time, the sysop's keys (F8 sends the
// caller back) and five minutes without a byte taken end the run through the
// exit, and what is still unsent is dropped. A run already ending stops waiting
// there and drops the rest. Otherwise it sleeps until the line has news.
struct OutputWait {
  bool started = false;
  int pending = 0;
  double since = 0;  // absolute door second of the last byte taken
};
void OutputWaitPass(OutputWait& wait, int pending);
// The run ended while the caller took no output: nothing more is sent.
bool OutputDropped();
// Tests: output is sent again.
void ResetOutputDropped();
// Tests: no CR just read, no byte held back after one.
void ResetRemoteInput();
// A hang-up signal or a carrier gone: the carrier-loss handling (once the exit
// runs, a signal no longer restarts it).
void RequireCarrier();
