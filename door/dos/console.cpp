// The console front: picks the back-end once at start, and paces redraws. The
// local console must never read the caller's bytes, so a terminal that is also
// the caller's line (DOOR_COM1/DOOR_COM2 naming stdio, an fd or a device that is
// the same terminal) leaves the door head-less.
#include "door/dos/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/dos/console_backend.h"

namespace {

constexpr auto RedrawInterval = std::chrono::milliseconds(50);
constexpr const char* TerminalDevice = "/dev/tty";

std::unique_ptr<ConsoleBackend>& Backend() {
  static std::unique_ptr<ConsoleBackend> backend = MakeHeadlessConsole();
  return backend;
}

std::chrono::steady_clock::time_point lastDraw;

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The character devices a line setting stands for ("stdio", "fd:N", a path).
std::vector<dev_t> LineDevices(const std::string& setting) {
  std::vector<dev_t> devices;
  auto addFd = [&](int fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISCHR(info.st_mode)) devices.push_back(info.st_rdev);
  };
  if (setting.empty()) return devices;
  if (setting == "stdio") {
    addFd(STDIN_FILENO);
    addFd(STDOUT_FILENO);
  } else if (setting.rfind("fd:", 0) == 0) {
    char* end = nullptr;
    long fd = std::strtol(setting.c_str() + 3, &end, 10);
    if (end && *end == '\0' && fd >= 0 && fd < 65536) addFd(static_cast<int>(fd));
  } else {
    struct stat info {};
    if (stat(setting.c_str(), &info) == 0 && S_ISCHR(info.st_mode))
      devices.push_back(info.st_rdev);
  }
  return devices;
}

// The controlling terminal, when it is a terminal and not the caller's line.
bool TerminalUsable() {
  int fd = open(TerminalDevice, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool usable = isatty(fd) && fstat(fd, &info) == 0;
  close(fd);
  if (!usable) return false;
  for (const char* name : {"DOOR_COM1", "DOOR_COM2"})
    for (dev_t device : LineDevices(Setting(name)))
      if (device == info.st_rdev) return false;
  return true;
}

}  // namespace

void ConsoleStart() {
  std::string choice = Setting("DOOR_CONSOLE");
  if (choice == "none" || !TerminalUsable()) {
    Backend() = MakeHeadlessConsole();
    return;
  }
  std::string error;
  std::unique_ptr<ConsoleBackend> curses = MakeCursesConsole(TerminalDevice, error);
  if (!curses) {
    Backend() = MakeHeadlessConsole();
    if (choice == "tty") Backend()->ReportFailure("Local console not available: " + error);
    return;
  }
  Backend() = std::move(curses);
  ConsoleRefresh();
}

void ConsoleStop() {
  Backend()->Stop();
  Backend() = MakeHeadlessConsole();
}

void ConsoleRefresh() {
  Backend()->Draw(Video());
  lastDraw = std::chrono::steady_clock::now();
}

void ConsoleOutputHappened() {
  if (Backend()->Headless()) return;
  if (std::chrono::steady_clock::now() - lastDraw >= RedrawInterval) ConsoleRefresh();
}

bool ConsoleIsHeadless() { return Backend()->Headless(); }

int ConsoleInputFd() { return Backend()->InputFd(); }

std::string ConsoleReadKey() { return Backend()->ReadKey(); }

void ConsoleRestoreAfterCrash() { Backend()->RestoreAfterCrash(); }

void ConsoleReportFailure(const std::string& text) {
  ConsoleRefresh();
  Backend()->ReportFailure(text);
}
