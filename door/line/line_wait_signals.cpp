// The signals that end a line's wait at open, caught only while it lasts.
#include "door/line/line_wait_signals.h"

#include <pthread.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t waitEnded = 0;
void EndWait(int) { waitEnded = 1; }

}  // namespace

LineWaitSignals::LineWaitSignals() {
  waitEnded = 0;
  struct sigaction action {};
  action.sa_handler = EndWait;
  sigemptyset(&action.sa_mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask_);
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], &action, &old_[i]);
    sigdelset(&mask_, kSignals[i]);
  }
}

LineWaitSignals::~LineWaitSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
}

bool LineWaitSignals::Ended() { return waitEnded != 0; }
