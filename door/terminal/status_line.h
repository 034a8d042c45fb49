// The sysop's status rows 24-25.
#pragma once

// Redraws rows 24-25 (caller, speed, toggles, time left; program, time in,
// exit flags, clock) and puts the cursor back in the text area.
void StatusLine();
// The absolute door second of the next clock minute, when the status rows'
// clock and the time left change.
double NextClockMinute();
