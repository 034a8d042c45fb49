// Signals the door answers: hang-up and termination end the run as a lost
// carrier would (the log tells which came); a crash restores the console and the host lines' terminals
// before the program dies, with or without a console.
#pragma once

#include <csignal>

// The first step of main: hang-up and termination are held (blocked), so a signal that comes before the handlers stand waits for them
// instead of killing the door by its default action. SIGPIPE and SIGXFSZ are
// ignored from here on, so a closed line or a file-size limit is a failed write.
void HoldSignalsUntilHandled();
// Installs the handlers, then lets the held signals in: one that came meanwhile
// is delivered now and ends the run through the door exit.
void InstallSignalHandlers();
// A hang-up or termination signal came since the start (or ForgetHangupSignal).
// Asked before and after every character sent, so inline.
namespace signals_detail {
extern volatile std::sig_atomic_t hangup;
}  // namespace signals_detail
inline bool HangupSignalCaught() { return signals_detail::hangup != 0; }
// The number of the termination signal (SIGTERM, SIGINT) when one came first,
// 0 when none came or a hang-up (SIGHUP) came before it.
int TerminationSignalCaught();
void ForgetHangupSignal();  // tests
