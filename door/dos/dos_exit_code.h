// The program's exit code, as a door program sets it.
#pragma once

#include <cstdint>

// The program's exit code (its low byte) at its end, by a hook on DOS's terminate.
void SetDosExitCode(int16_t& code);
