// Starting and ending a child program. posix_spawnp starts it and reports a
// program that cannot be executed (ENOENT, EACCES) as its own failure. Its
// signal dispositions are reset because the door ignores SIGPIPE and blocks
// the hang-up signals, and exec keeps both. A descriptor the door holds (a
// caller's socket handed over as fd:N, which is not close-on-exec) must not
// reach the child: everything above its three is closed in it.
#include "door/dos/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

extern char** environ;

namespace {

// How long a child asked to end is given before it is killed.
constexpr int StopWaitMilliseconds = 500;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int PidFdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

// The child's end of one stream, and the door's end of its pipe.
struct Ends {
  int child = -1;
  int door = -1;
  bool childOwned = false;  // child is a pipe end to close once the child has it
};

bool MakeEnds(const ChildProgram::Stream& stream, bool childReads, bool nonBlocking,
              Ends& ends) {
  if (stream.kind == ChildProgram::Stream::Kind::Given) {
    ends.child = stream.fd;
    return true;
  }
  if (stream.kind == ChildProgram::Stream::Kind::Null) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  ends.child = childReads ? fds[0] : fds[1];
  ends.door = childReads ? fds[1] : fds[0];
  ends.childOwned = true;
  if (nonBlocking) fcntl(ends.door, F_SETFL, fcntl(ends.door, F_GETFL) | O_NONBLOCK);
  return true;
}

void CloseEnds(Ends& ends, bool doorsToo) {
  if (ends.childOwned) CloseFd(ends.child);
  if (doorsToo) CloseFd(ends.door);
}

}  // namespace

ChildProgram::~ChildProgram() {
  if (Running()) Stop();
  CloseInput();
  CloseOutput();
  CloseErrorOutput();
  CloseFd(pidFd_);
}

void ChildProgram::CloseInput() { CloseFd(input_); }
void ChildProgram::CloseOutput() { CloseFd(output_); }
void ChildProgram::CloseErrorOutput() { CloseFd(errorOutput_); }

bool ChildProgram::Start(const std::string& program, const std::vector<std::string>& argv,
                         Stream input, Stream output, Stream errorOutput, bool nonBlocking) {
  Ends ends[3];
  const Stream* streams[3] = {&input, &output, &errorOutput};
  for (int i = 0; i < 3; ++i) {
    if (!MakeEnds(*streams[i], i == 0, nonBlocking, ends[i])) {
      const int reason = errno;
      for (Ends& made : ends) CloseEnds(made, true);
      errno = reason;
      return false;
    }
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t every, none;
  sigfillset(&every);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &every);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int i = 0; i < 3; ++i) {
    if (ends[i].child >= 0)
      posix_spawn_file_actions_adddup2(&actions, ends[i].child, i);
    else
      posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY,
                                       0);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  pid_t child = -1;
  const int failed =
      posix_spawnp(&child, program.c_str(), &actions, &attributes, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  for (Ends& made : ends) CloseEnds(made, failed != 0);
  if (failed != 0) {
    errno = failed;
    return false;
  }
  pid_ = child;
  reaped_ = false;
  pidFd_ = PidFdOpen(child);
  input_ = ends[0].door;
  output_ = ends[1].door;
  errorOutput_ = ends[2].door;
  return true;
}

void ChildProgram::Reaped(int status) {
  status_ = status;
  reaped_ = true;
  pid_ = -1;
  CloseFd(pidFd_);
}

bool ChildProgram::Ended(int& status) {
  if (reaped_) {
    status = status_;
    return true;
  }
  if (pid_ <= 0) return false;
  int got = 0;
  pid_t done;
  while ((done = waitpid(pid_, &got, WNOHANG)) < 0 && errno == EINTR) {}
  if (done != pid_) return false;
  Reaped(got);
  status = got;
  return true;
}

int ChildProgram::Wait() {
  if (reaped_ || pid_ <= 0) return status_;
  int got = 0;
  while (waitpid(pid_, &got, 0) < 0 && errno == EINTR) {}
  Reaped(got);
  return got;
}

int ChildProgram::Stop() {
  int status = 0;
  if (Ended(status) || pid_ <= 0) return status_;
  // The group: a shell or helper the program started goes with it.
  kill(-pid_, SIGTERM);
  if (pidFd_ >= 0) {
    pollfd end{pidFd_, POLLIN, 0};
    while (poll(&end, 1, StopWaitMilliseconds) < 0 && errno == EINTR) {}
  } else {
    for (int waited = 0; waited < StopWaitMilliseconds && !Ended(status); waited += 10)
      usleep(10000);
  }
  if (!Ended(status)) {
    kill(-pid_, SIGKILL);
    return Wait();
  }
  return status_;
}

std::string ChildEndText(int status) {
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(WEXITSTATUS(status));
}

PipeSignalHeld::PipeSignalHeld() {
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigpending(&pending_);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous_);
}

PipeSignalHeld::~PipeSignalHeld() {
  sigset_t now;
  sigpending(&now);
  if (sigismember(&now, SIGPIPE) && !sigismember(&pending_, SIGPIPE)) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    timespec none{0, 0};
    sigtimedwait(&pipeOnly, nullptr, &none);  // the one our write raised
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
