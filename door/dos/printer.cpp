// LPT1 on Linux, from the setting DOOR_LPT1 (or --lpt1): a path (a printer device or a file,
// appended to and created when missing) or "|command", a spooler fed the bytes on
// its standard input; unset or empty means "|lp". The command runs through
// /bin/sh -c: it is the sysop's own setting, never built from caller data. Its
// output must not reach the caller's line or the console, and either may be the
// door's standard I/O, its controlling terminal or a descriptor a BBS handed it:
// the command's standard output goes to /dev/null, its error output is kept for
// the failure message, it holds no other descriptor of the door's, and it runs
// in a session of its own, with no terminal to open.
#include "door/dos/dos_files_io.h"
#include "door/dos/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

constexpr const char* DefaultPrinter = "|lp";
constexpr size_t ReasonLimit = 200;  // of the command's error output, in a message

std::string printerSetting;  // as the program's start read it

std::string PrinterSetting() { return printerSetting.empty() ? DefaultPrinter : printerSetting; }

std::string Reason() { return std::strerror(errno); }

bool PrintToPath(const std::string& path, const std::string& bytes, std::string& error) {
  UniqueFd device(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                       0666));
  if (!device.Valid()) {
    error = "cannot open " + path + ": " + Reason();
    return false;
  }
  if (!WriteAllTo(device.fd, bytes) || !device.Close()) {
    error = "cannot write to " + path + ": " + Reason();
    return false;
  }
  return true;
}

// A command that stops reading must give EPIPE here, not end the door with SIGPIPE.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigpending(&pending_);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous_);
  }
  ~PipeSignalHeld() {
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

 private:
  sigset_t previous_, pending_;
};

std::string FirstLineOf(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  ReadAllFrom(fd, text);
  text = text.substr(0, text.find('\n'));
  if (text.size() > ReasonLimit) text.resize(ReasonLimit);
  return text;
}

std::string ExitReason(const std::string& command, int status, int errorOutput) {
  std::string reason = "printer command \"" + command + "\" ";
  if (WIFSIGNALED(status)) {
    reason += "ended by signal " + std::to_string(WTERMSIG(status));
  } else {
    reason += "failed with exit status " + std::to_string(WEXITSTATUS(status));
  }
  std::string said = FirstLineOf(errorOutput);
  return said.empty() ? reason : reason + ": " + said;
}

// The command starts as any program would: the door's ignored SIGPIPE (which
// exec keeps) and every other disposition back to the default, nothing blocked;
// standard input, output and error are the command's only descriptors.
bool StartCommand(const std::string& command, int input, int errorOutput, pid_t& child) {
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
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO);
  // A caller's socket handed over as fd:N is not closed on exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  int failed = posix_spawn(&child, "/bin/sh", &actions, &attributes,
                           const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  errno = failed;
  return failed == 0;
}

bool PrintToCommand(const std::string& command, const std::string& bytes,
                    std::string& error) {
  if (command.find_first_not_of(" \t") == std::string::npos) {
    error = "no printer command after \"|\" in DOOR_LPT1";
    return false;
  }
  std::string starting = "cannot start printer command \"" + command + "\": ";
  int feed[2];
  if (pipe2(feed, O_CLOEXEC) != 0) {
    error = starting + Reason();
    return false;
  }
  UniqueFd readEnd(feed[0]), writeEnd(feed[1]);
  UniqueFd errorOutput(memfd_create("printer-errors", MFD_CLOEXEC));
  pid_t child = -1;
  if (!errorOutput.Valid() || !StartCommand(command, readEnd.fd, errorOutput.fd, child)) {
    error = starting + Reason();
    return false;
  }
  readEnd.Close();
  bool written;
  int writeReason;
  {
    PipeSignalHeld held;
    written = WriteAllTo(writeEnd.fd, bytes);
    writeReason = errno;
    writeEnd.Close();
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = ExitReason(command, status, errorOutput.fd);
    return false;
  }
  if (!written) {
    errno = writeReason;
    error = "cannot write to printer command \"" + command + "\": " + Reason();
    return false;
  }
  return true;
}

}  // namespace

void SetPrinterSetting(const std::string& setting) { printerSetting = setting; }

bool PrinterWrite(const std::string& bytes, std::string& error) {
  std::string setting = PrinterSetting();
  if (setting[0] == '|') return PrintToCommand(setting.substr(1), bytes, error);
  return PrintToPath(setting, bytes, error);
}
