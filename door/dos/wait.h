// Waiting without spinning: block until a key, an interrupt from the line
// (a byte, a drained transmitter, a carrier change) or a clock deadline.
#pragma once

#include <poll.h>

// Blocks until something can have changed, or the door clock reaches the
// absolute door second deadline (ClockAbsoluteSeconds); redraws the console first.
// A deadline <= 0 means no deadline.
// With a frozen test clock (ClockSetManual) nothing blocks: when no key and no
// line event is pending, the clock is moved on to the earlier of the deadline and
// the next timed key, so a test runs minutes of door time at once.
void WaitForEvent(double absoluteDeadline);

// The same wait for loops that read no keys (a pause, output draining): a key
// the sysop presses meanwhile stays queued and does not end the wait, so such a
// loop sleeps instead of spinning while the key waits to be read.
void WaitForLineEvent(double absoluteDeadline);

// The wait of output that the caller does not take: it also wakes for a key
// newly typed at the console (the sysop's keys act on a stalled run), but not
// for keys already queued, which stay for the next input.
void WaitForOutputEvent(double absoluteDeadline);

// WaitForOutputEvent that also ends when one of the loop's own descriptors is
// ready (a child program's pipes, at most 8), their revents set. With a frozen
// test clock the descriptors get a moment of real time before the clock moves.
void WaitForOutputEventOr(double absoluteDeadline, pollfd* extra, int count);
