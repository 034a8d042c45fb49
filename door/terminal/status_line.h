// The sysop's status rows 24-25.
#pragma once

// Redraws rows 24-25 (caller, speed, toggles, time left; program, time in,
// exit flags, clock) and puts the cursor back in the text area.
void StatusLine();
