// Signal handlers. They only set a flag and raise the machine's wake event (both
// async-signal-safe), so a waiting door looks at the flag at once; the kit's
// carrier check then ends the run through the door exit. SIGPIPE is ignored: a
// caller's line that goes away shows up as a write error and lost carrier, and
// SIGXFSZ is ignored too: a file-size limit (some BBSs set one for doors) is
// then a write that fails with EFBIG, handled as a full disk is, instead of a
// kill in the middle of an append. A
// crash puts back the console and every host line (a BBS's shared standard
// I/O above all) before the default action ends the program.
#include "door/dos/signals.h"

#include <pthread.h>
#include <signal.h>

#include "door/dos/console.h"
#include "door/line/host_line_termios.h"
#include "door/machine/machine_wake.h"

namespace signals_detail {

volatile sig_atomic_t hangup = 0;

}  // namespace signals_detail

namespace {

using signals_detail::hangup;
// The first of them that came: whether the BBS hung up or told the door to end.
volatile sig_atomic_t firstSignal = 0;

// Hang-up, termination, and an interrupt sent to a door whose console does not
// take ^C as a key.
constexpr int HangupSignals[] = {SIGHUP, SIGTERM, SIGINT};
// Signals that kill the program: the terminals are put back before they do.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void OnHangup(int number) {
  if (firstSignal == 0) firstSignal = number;  // the handlers do not nest (their mask)
  hangup = 1;
  RaiseMachineWake();
}

void OnCrash(int number) {
  ConsoleRestoreAfterCrash();
  RestoreHostLinesAfterCrash();
  raise(number);  // the handler was reset on entry: this one is the default
}

sigset_t HangupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : HangupSignals) sigaddset(&set, number);
  return set;
}

void Install(int number, void (*handler)(int), int flags, const sigset_t& mask) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = mask;
  sigaction(number, &action, nullptr);
}

void Install(int number, void (*handler)(int), int flags) {
  sigset_t none;
  sigemptyset(&none);
  Install(number, handler, flags, none);
}

// A write that cannot be done fails with its error; the door handles it there.
void IgnoreWriteSignals() {
  Install(SIGPIPE, SIG_IGN, 0);
  Install(SIGXFSZ, SIG_IGN, 0);
}

}  // namespace

void HoldSignalsUntilHandled() {
  IgnoreWriteSignals();
  sigset_t held = HangupSignalSet();
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

void InstallSignalHandlers() {
  for (int number : HangupSignals) Install(number, OnHangup, 0, HangupSignalSet());
  IgnoreWriteSignals();
  for (int number : CrashSignals) Install(number, OnCrash, SA_RESETHAND | SA_NODEFER);
  // Threads started while the signals were held (the lines' I/O and timer
  // threads) keep them held, so these signals reach the waiting main thread.
  sigset_t held = HangupSignalSet();
  pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

int TerminationSignalCaught() {
  return firstSignal == SIGTERM || firstSignal == SIGINT ? firstSignal : 0;
}

void ForgetHangupSignal() {
  hangup = 0;
  firstSignal = 0;
}
