// A child program as the door starts one: its pipes, what it inherits and what
// it does not, its end status, and a stop that leaves nothing running.
#include "door/dos/child_program.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Everything the door's end of a pipe gives until the child closes it.
std::string ReadToEnd(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    poll(&ready, 1, -1);
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      return text;
    }
  }
}

// A process gone, or a zombie nobody has reaped yet: either way it runs no more.
bool Runs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

uint64_t SignalBit(int signal) { return uint64_t{1} << (signal - 1); }

// A signal mask of /proc/PID/status ("SigIgn:\t0000000000001000").
uint64_t Mask(const std::string& status, const std::string& name) {
  const size_t at = status.find(name + ":\t");
  if (at == std::string::npos) return ~uint64_t{0};
  return std::stoull(status.substr(at + name.size() + 2, 16), nullptr, 16);
}

std::string RunScript(const std::string& script, int& status) {
  ChildProgram child;
  EXPECT_TRUE(child.Start("sh", {"sh", "-c", script}, ChildProgram::Pipe(), ChildProgram::Pipe(),
                          ChildProgram::Pipe(), true));
  child.CloseInput();
  std::string out = ReadToEnd(child.Output());
  status = child.Wait();
  return out;
}

TEST(ChildProgram, PipesCarryTheBytesBothWaysAndTheStatusIsTheChilds) {
  ChildProgram child;
  ASSERT_TRUE(child.Start("sh", {"sh", "-c", "cat; echo said >&2; exit 3"}, ChildProgram::Pipe(),
                          ChildProgram::Pipe(), ChildProgram::Pipe(), true));
  for (int fd : {child.Input(), child.Output(), child.ErrorOutput()})
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  ASSERT_EQ(write(child.Input(), bytes.data(), bytes.size()), 256);
  child.CloseInput();
  EXPECT_EQ(ReadToEnd(child.Output()), bytes);
  EXPECT_EQ(ReadToEnd(child.ErrorOutput()), "said\n");
  const int status = child.Wait();
  EXPECT_EQ(ChildEndText(status), "ended with status 3");
  int again = -1;
  EXPECT_TRUE(child.Ended(again));
  EXPECT_EQ(again, status);
  EXPECT_FALSE(child.Running());
}

TEST(ChildProgram, AProgramThatCannotRunIsRefusedWithItsReason) {
  struct Case {
    std::string program;
    int error;
  };
  const Case cases[] = {{"no-such-program-here", ENOENT}, {"/no/such/dir/sz", ENOENT},
                        {"/dev/null", EACCES}};
  for (const Case& c : cases) {
    ChildProgram child;
    errno = 0;
    EXPECT_FALSE(child.Start(c.program, {c.program}, ChildProgram::Pipe(), ChildProgram::Pipe(),
                             ChildProgram::Pipe(), true))
        << c.program;
    EXPECT_EQ(errno, c.error) << c.program;
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.Input(), -1);
  }
}

// The door ignores SIGPIPE and blocks the hang-up signals until its handlers
// stand; a descriptor without close-on-exec (a caller's fd:N socket) is open.
// None of it reaches the child, which has no terminal either.
TEST(ChildProgram, TheChildGetsDefaultSignalsItsThreeDescriptorsAndASessionOfItsOwn) {
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  sigset_t hangup, old;
  sigemptyset(&hangup);
  sigaddset(&hangup, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &hangup, &old);
  const int inherited = dup(STDOUT_FILENO);  // no close-on-exec
  int status = 0;
  // The signals as the program itself has them: the shell execs grep (a mask
  // and ignored signals pass through exec), since a shell that waits for a
  // child blocks every signal meanwhile, and a child it forks has its own.
  const std::string signals = RunScript("exec grep -E '^Sig(Blk|Ign)' /proc/self/status", status);
  EXPECT_EQ(status, 0);
  const std::string out = RunScript(
      "ls /proc/$$/fd | sort -n | tr '\\n' ' ';"
      " echo; ps -o sid= -o pid= -p $$ | awk '{print ($1 == $2)}'",
      status);
  close(inherited);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Mask(signals, "SigBlk") & SignalBit(SIGHUP), 0u) << signals;
  EXPECT_EQ(Mask(signals, "SigIgn") & SignalBit(SIGPIPE), 0u) << signals;
  EXPECT_TRUE(out.starts_with("0 1 2 \n")) << out;
  EXPECT_TRUE(out.ends_with("1\n")) << out;
}

TEST(ChildProgram, NullAndGivenStreams) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ChildProgram child;
  ASSERT_TRUE(child.Start("sh", {"sh", "-c", "cat; echo given"}, ChildProgram::Null(),
                          ChildProgram::Given(fds[1]), ChildProgram::Null(), false));
  EXPECT_EQ(child.Input(), -1);
  EXPECT_EQ(child.Output(), -1);
  close(fds[1]);  // the door keeps a given descriptor; the child has its copy
  EXPECT_EQ(ReadToEnd(fds[0]), "given\n");
  close(fds[0]);
  EXPECT_EQ(child.Wait(), 0);
}

// A program that ignores SIGTERM, and a helper it started, are killed with its
// group; one that ends when asked ends by the signal.
TEST(ChildProgram, StopEndsTheWholeGroupAndReapsTheChild) {
  struct Case {
    std::string script;
    int signal;
  };
  const Case cases[] = {{"trap '' TERM; sleep 1000 & echo $!; wait; sleep 1000", SIGKILL},
                        {"sleep 1000 & echo $!; wait", SIGTERM}};
  for (const Case& c : cases) {
    ChildProgram child;
    ASSERT_TRUE(child.Start("sh", {"sh", "-c", c.script}, ChildProgram::Null(),
                            ChildProgram::Pipe(), ChildProgram::Null(), false));
    std::string line;
    char byte;
    while (read(child.Output(), &byte, 1) == 1 && byte != '\n') line += byte;
    const pid_t helper = static_cast<pid_t>(std::stol(line));
    const pid_t pid = child.Pid();
    ASSERT_TRUE(Runs(helper));
    const int status = child.Stop();
    EXPECT_TRUE(WIFSIGNALED(status)) << c.script;
    EXPECT_EQ(WTERMSIG(status), c.signal) << c.script;
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(kill(pid, 0), -1) << "reaped";
    // The helper got the group's signal too (its zombie is init's to reap).
    for (int i = 0; i < 200 && Runs(helper); ++i) usleep(10000);
    EXPECT_FALSE(Runs(helper)) << c.script;
    EXPECT_EQ(ChildEndText(status), "ended by signal " + std::to_string(c.signal));
  }
}

}  // namespace
