// Waiting without spinning: block until a key, an interrupt from the line
// (a byte, a drained transmitter, a carrier change) or a clock deadline.
#pragma once

// Blocks until something can have changed, or the door clock reaches the
// absolute door second deadline (ClockAbsoluteSeconds); redraws the console first.
// A deadline <= 0 means no deadline.
void WaitForEvent(double absoluteDeadline);
