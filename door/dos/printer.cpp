// LPT1 on Linux, from the setting DOOR_LPT1 (or --lpt1): a path (a printer device or a file,
// appended to and created when missing) or "|command", a spooler fed the bytes on
// its standard input; unset or empty means "|lp". The command runs through
// /bin/sh -c: it is the sysop's own setting, never built from caller data. Its
// output must not reach the caller's line or the console, and either may be the
// door's standard I/O, its controlling terminal or a descriptor a BBS handed it:
// the command's standard output goes to /dev/null, its error output is kept for
// the failure message, and it starts as a child program does (child_program.h):
// no other descriptor of the door's, and a session of its own.
#include "door/dos/printer.h"


#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/dos/child_program.h"
#include "door/dos/dos_files_io.h"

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

bool PrintToCommand(const std::string& command, const std::string& bytes,
                    std::string& error) {
  if (command.find_first_not_of(" \t") == std::string::npos) {
    error = "no printer command after \"|\" in DOOR_LPT1";
    return false;
  }
  std::string starting = "cannot start printer command \"" + command + "\": ";
  // Standard output to /dev/null, error output kept for the failure message.
  UniqueFd errorOutput(memfd_create("printer-errors", MFD_CLOEXEC));
  ChildProgram child;
  if (!errorOutput.Valid() ||
      !child.Start("/bin/sh", {"sh", "-c", command}, ChildProgram::Pipe(), ChildProgram::Null(),
                   ChildProgram::Given(errorOutput.fd), false)) {
    error = starting + Reason();
    return false;
  }
  bool written;
  int writeReason;
  {
    PipeSignalHeld held;
    written = WriteAllTo(child.Input(), bytes);
    writeReason = errno;
    child.CloseInput();
  }
  const int status = child.Wait();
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
