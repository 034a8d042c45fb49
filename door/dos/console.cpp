// The console front: picks the back-end once at start, and paces redraws. The
// local console must never read the caller's bytes, so a terminal that is also
// the caller's line (DOOR_COM1/DOOR_COM2 or --com1/--com2 naming stdio, an fd or a device that is
// the same terminal) leaves the door head-less.
#include "door/dos/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "door/dos/console_backend.h"
#include "door/machine/machine_wake.h"

namespace console_detail {

bool gone = false;
bool endRequested = false;

}  // namespace console_detail

namespace {

using console_detail::endRequested;
using console_detail::gone;

constexpr auto RedrawInterval = std::chrono::milliseconds(50);
constexpr const char* TerminalDevice = "/dev/tty";

std::unique_ptr<ConsoleBackend>& Backend() {
  static std::unique_ptr<ConsoleBackend> backend = MakeHeadlessConsole();
  return backend;
}

// The backend's Headless(), kept beside it: every character drawn asks.
bool headless = true;

void SetBackend(std::unique_ptr<ConsoleBackend> backend) {
  headless = backend->Headless();
  Backend() = std::move(backend);
}

std::chrono::steady_clock::time_point lastDraw;

// The callers' lines as the program's start read them.
LineSetting callerLines[2];

// The device number of the controlling terminal (field 7 of /proc/self/stat).
dev_t ControllingTerminalDevice() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t afterName = text.rfind(')');  // the command name may hold blanks
  if (afterName == std::string::npos) return 0;
  std::istringstream fields(text.substr(afterName + 1));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = 0;
  fields >> state >> parent >> group >> session >> terminal;
  return static_cast<dev_t>(terminal);
}

// A terminal on the descriptor, of this device number.
bool TerminalOn(int fd, dev_t device) {
  struct stat info {};
  return isatty(fd) && fstat(fd, &info) == 0 && info.st_rdev == device;
}

// The caller's line (stdio, an fd or a device path) is the terminal of this
// device number. A device path is compared by device number, never opened:
// opening and closing a modem's port could drop the caller.
bool LineOnTerminal(const LineSetting& line, dev_t device) {
  switch (line.kind) {
    case LineKind::Stdio:
      return TerminalOn(STDIN_FILENO, device) || TerminalOn(STDOUT_FILENO, device);
    case LineKind::Descriptor:
      // read as the line reads it: what it would refuse is no terminal of ours
      return line.descriptor >= 0 && TerminalOn(line.descriptor, device);
    case LineKind::None:
      return false;
    default:
      break;
  }
  struct stat info {};
  return stat(line.target.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
         info.st_rdev == device;
}

// Either caller's line is the terminal of this device number.
bool CallersTerminal(dev_t device) {
  return LineOnTerminal(callerLines[0], device) || LineOnTerminal(callerLines[1], device);
}

// The controlling terminal, when it is a terminal and not the caller's line.
bool TerminalUsable() {
  int fd = open(TerminalDevice, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool usable = isatty(fd);
  close(fd);
  return usable && !CallersTerminal(ControllingTerminalDevice());
}

// With no controlling terminal (started by a service, or from setsid), the
// terminal on standard output or input, when it is not the caller's line.
std::string StandardTerminal(std::string& why) {
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    struct stat info {};
    const char* name = isatty(fd) ? ttyname(fd) : nullptr;
    if (!name || fstat(fd, &info) != 0) continue;
    if (CallersTerminal(info.st_rdev)) {
      why = std::string(name) + " is the caller's line";
      return "";
    }
    return name;
  }
  why = "no terminal: none controls the door and none is on standard I/O";
  return "";
}

std::string choiceError;

}  // namespace

bool ConsoleSettingValid(std::string& error) {
  error = choiceError;
  return choiceError.empty();
}

bool ReadConsoleChoice(const std::string& text, ConsoleChoice& choice) {
  if (text.empty()) {
    choice = ConsoleChoice::Default;
  } else if (text == "tty") {
    choice = ConsoleChoice::Tty;
  } else if (text == "none") {
    choice = ConsoleChoice::None;
  } else {
    return false;
  }
  return true;
}

void ConsoleStart(const ConsoleSetting& setting, const LineSetting& com1, const LineSetting& com2) {
  callerLines[0] = com1;
  callerLines[1] = com2;
  choiceError = setting.error;
  const bool tty = setting.choice == ConsoleChoice::Tty;
  if (setting.choice == ConsoleChoice::None || !choiceError.empty()) {
    SetBackend(MakeHeadlessConsole());
    return;
  }
  std::string device = TerminalDevice;
  if (!TerminalUsable()) {
    std::string why;
    device = tty ? StandardTerminal(why) : "";
    if (device.empty()) {
      SetBackend(MakeHeadlessConsole());
      if (tty) Backend()->ReportFailure("Local console not available: " + why);
      return;
    }
  }
  std::string error;
  std::unique_ptr<ConsoleBackend> curses = MakeCursesConsole(device, error);
  if (!curses) {
    SetBackend(MakeHeadlessConsole());
    if (tty) Backend()->ReportFailure("Local console not available: " + error);
    return;
  }
  SetBackend(std::move(curses));
  ConsoleRefresh();
}

void ConsoleStop() {
  ConsoleRefresh();  // the last screen is the one left visible
  Backend()->Stop();
  SetBackend(MakeHeadlessConsole());
}

void ConsoleRefresh() {
  Backend()->Draw(Video());
  lastDraw = std::chrono::steady_clock::now();
}

void ConsoleOutputHappened() {
  if (headless) return;
  if (std::chrono::steady_clock::now() - lastDraw >= RedrawInterval) ConsoleRefresh();
}

bool ConsoleIsHeadless() { return Backend()->Headless(); }

int ConsoleInputFd() { return Backend()->InputFd(); }

std::string ConsoleReadKey() {
  std::string key = Backend()->ReadKey();
  if (!key.empty() && Backend()->TooSmall()) {
    // The sysop cannot see what the key would do; the notice says it ends the door.
    endRequested = true;
    RaiseMachineWake();
    return "";
  }
  if (Backend()->Gone()) {
    // Nothing more can be drawn there or read from it; polling it would only
    // spin, since a hung-up terminal is always ready.
    gone = true;
    Backend()->Stop();
    SetBackend(MakeHeadlessConsole());
    RaiseMachineWake();  // news for the loop that reads: it looks again before it sleeps
  }
  return key;
}

void ConsoleBell() {
  if (Backend()->Headless()) return;
  ConsoleRefresh();  // what the bell is about is on the screen when it rings
  Backend()->Bell();
}

void ConsoleRestoreAfterCrash() { Backend()->RestoreAfterCrash(); }

void ConsoleReportFailure(const std::string& text) {
  ConsoleRefresh();
  Backend()->ReportFailure(text);
}
