// Program end through the DOS terminate request (vector 21h, function 4Ch), so
// every hook the serial driver and the exit-code routine installed sees it.
// The last handler in the chain (DOS itself) restores the host terminal and ends
// the process through the replaceable program-end hook.
#pragma once

#include <functional>

#include "door/dos/door_settings.h"
#include "door/dos/signals.h"

// Starts the clock, the console, the printer and the serial lines as the
// settings say, and installs the DOS kernel on vectors 20h/21h and the signal
// handlers (hang-up and termination count as a lost carrier). Called first.
void PcPlatformStart(const DoorSettings& settings);

// Ends the program with exitCode through DOS's terminate request.
[[noreturn]] void DosTerminate(int exitCode);

// The kernel's own end of a program (after every hook saw the request): the
// serial lines and the host terminal restored, then the program-end hook.
void DosKernelTerminate(int exitCode);

// Tests replace the final step (default: restore the terminal, _exit).
using ProgramEndHook = std::function<void(int exitCode)>;
// An empty hook puts the default back.
void SetProgramEndHook(ProgramEndHook hook);

// Set by the signal handlers; the kit's carrier check treats it as a lost carrier.
inline bool HangupSignalled() { return HangupSignalCaught(); }
// The termination signal (SIGTERM, SIGINT) that came first, 0 for none or a
// hang-up: the run ends the same way, but the log says which it was.
int TerminationSignalled();
