// A line that waits at open (for a caller to come, for the BBS to take a
// connection) must still end on a hang-up, termination or interrupt. The program
// holds those signals blocked until its own handlers stand, so such a wait lets
// them in only inside its ppoll(), with mask(), where they interrupt it.
#pragma once

#include <signal.h>

class LineWaitSignals {
 public:
  LineWaitSignals();
  ~LineWaitSignals();
  LineWaitSignals(const LineWaitSignals&) = delete;
  LineWaitSignals& operator=(const LineWaitSignals&) = delete;

  // The mask to give ppoll().
  const sigset_t* mask() const { return &mask_; }
  // One of the signals came since the wait began.
  static bool Ended();

 private:
  static constexpr int kSignals[3] = {SIGHUP, SIGINT, SIGTERM};
  struct sigaction old_[3];
  sigset_t mask_;
};
