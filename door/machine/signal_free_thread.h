// A thread of the machine's own (a line's I/O, the tick) takes no signal but a
// fault: the process's signals (a hang-up, a resize of the sysop's terminal)
// are the task's, whose wait they wake. A thread of ours that took one would
// handle it wherever it sleeps, and a sanitizer that defers handlers to the
// end of a blocking call would keep it from the task altogether.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

template <typename Work>
std::thread StartSignalFreeThread(Work&& work) {
  sigset_t all, old;
  sigfillset(&all);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fault);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::thread thread(std::forward<Work>(work));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}
