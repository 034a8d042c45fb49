// The kit's pause.
#pragma once

// Pauses for seconds on the door clock, watching the carrier.
void Delay(double seconds);
