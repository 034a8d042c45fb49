// What a line setting names and how its descriptors are taken over: a device
// or pty path, "stdio", "fd:N", "listen:HOST:PORT" or "connect:HOST:PORT", with
// the settings after its commas. Every refusal says which setting and why.
#include "door/line/host_line_open.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/line/host_line.h"
#include "door/line/host_line_connect.h"
#include "door/line/host_line_listen.h"
#include "door/line/host_line_modem.h"
#include "door/line/host_line_probe.h"

namespace {

std::string Reason(const std::string& verb, const std::string& setting, int errorNumber) {
  return verb + " " + setting + ": " + std::strerror(errorNumber);
}

// Takes fd over for the line and records what to put back; false with errno.
bool TakeOver(int fd, HostLineEnds& ends) {
  SavedTerminal& saved = ends.saved[ends.savedCount];
  const bool ok = TakeOverDescriptor(fd, saved);
  if (saved.statusFlags >= 0) ++ends.savedCount;  // something may have changed
  return ok;
}

bool Fail(HostLineEnds& ends, std::string& error, const std::string& reason) {
  const int saved = errno;
  ReleaseHostLineEnds(ends);
  errno = saved;
  error = reason;
  return false;
}

// With CLOCAL off the tty reports the carrier and hangs up when it drops.
bool WatchCarrier(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  settings.c_cflag &= ~CLOCAL;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

bool OpenTerminalPath(const std::string& path, HostLineEnds& ends, std::string& error) {
  // Non-blocking, or a device without carrier would hold the open.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(ends, error, Reason("cannot open", path, errno));
  ends.readFd = ends.writeFd = fd;
  ends.closeAtEnd = true;
  if (!isatty(fd))
    return Fail(ends, error, "cannot open " + path + ": not a serial device or terminal");
  if (!TakeOver(fd, ends)) return Fail(ends, error, Reason("cannot set up", path, errno));
  uint8_t inputs = 0;
  if (ReadModemInputs(fd, inputs)) {
    ends.kind = HostLineKind::Device;
    ends.inputs = inputs;
    if (!WatchCarrier(fd)) return Fail(ends, error, Reason("cannot set up", path, errno));
  } else {
    ends.kind = HostLineKind::Terminal;
    ends.inputs = kMsrLineUp;
  }
  return true;
}

bool TakeStdio(HostLineEnds& ends, std::string& error) {
  ends.kind = HostLineKind::Stdio;
  ends.readFd = STDIN_FILENO;
  ends.writeFd = STDOUT_FILENO;
  ends.inputs = kMsrLineUp;
  if (!TakeOver(STDIN_FILENO, ends) || !TakeOver(STDOUT_FILENO, ends))
    return Fail(ends, error, Reason("cannot use", "stdio", errno));
  return true;
}

bool TakeInherited(const std::string& setting, HostLineEnds& ends, std::string& error) {
  int fd = -1;
  if (!ParseLineDescriptor(setting, fd))
    return Fail(ends, error, "cannot use " + setting + ": not a descriptor number");
  if (fcntl(fd, F_GETFD) < 0) return Fail(ends, error, Reason("cannot use", setting, errno));
  ends.kind = HostLineKind::Descriptor;
  ends.readFd = ends.writeFd = fd;
  ends.closeAtEnd = fd > STDERR_FILENO;  // handed to us; but 0-2 stay the process's
  ends.inputs = kMsrLineUp;
  if (!TakeOver(fd, ends)) return Fail(ends, error, Reason("cannot use", setting, errno));
  return true;
}

}  // namespace

bool IsStreamSocketDescriptor(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  int type = 0;
  socklen_t size = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

namespace {

// A stream socket handed to the door as fd:N, or accepted by the listener,
// carries a telnet session that the door now owns (every BBS that hands a door
// its caller's socket speaks telnet on it), so telnet is on there unless the
// setting says "raw", and the door opens the negotiation. On stdio, a pty or a
// device the BBS keeps the session and its telnet, even when stdio is a
// socket: telnet is on there only when asked for, and offers nothing. On the
// door's connection to a BBS the BBS keeps the session too, so telnet is off;
// written there, it says that the BBS passes the caller's telnet through, and
// the door serves it as its own.
void DecideTelnet(HostLineEnds& ends) {
  const bool handed = (ends.kind == HostLineKind::Descriptor || ends.kind == HostLineKind::Listener) &&
                      IsStreamSocketDescriptor(ends.readFd);
  if (handed && !ends.options.noTelnet) ends.options.telnet = true;
  ends.ownsSession = ends.options.telnet && (handed || ends.kind == HostLineKind::Connection);
}

// The listener's caller is someone trying the door from a terminal of their
// own, whose character set nothing else tells: it is asked, unless the setting
// names UTF-8.
void DecideCharset(HostLineEnds& ends) {
  if (ends.kind == HostLineKind::Listener && !ends.options.utf8) ends.options.askCharset = true;
}

}  // namespace

std::unique_ptr<SerialLine> OpenHostLine(const LineSetting& setting, std::string& error) {
  HostLineEnds ends;
  ends.options = setting.options;
  const std::string& line = setting.target;
  if (!setting.error.empty()) {
    error = setting.error;
    return nullptr;
  }
  bool ok;
  switch (setting.kind) {
    case LineKind::None:
      error = "no line named";
      return nullptr;
    case LineKind::Stdio:
      ok = TakeStdio(ends, error);
      break;
    case LineKind::Descriptor:
      ok = TakeInherited(line, ends, error);
      break;
    case LineKind::Listener:
      ok = TakeListener(line, ends, error);
      break;
    case LineKind::Connection:
      ok = TakeConnection(line, ends, error);
      break;
    case LineKind::Path:
    default:
      ok = OpenTerminalPath(line, ends, error);
      break;
  }
  if (!ok) return nullptr;
  struct stat info {};
  ends.writeIsSocket = fstat(ends.writeFd, &info) == 0 && S_ISSOCK(info.st_mode);
  DecideTelnet(ends);
  DecideCharset(ends);
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    Fail(ends, error, Reason("cannot open", line, errno));
    return nullptr;
  }
  // The probe's glyph goes out as the UTF-8 bytes it is; the answer sets the rest.
  const bool fallbackUtf8 = ends.options.utf8;
  if (ends.options.askCharset) ends.options.utf8 = false;
  auto opened = std::make_unique<HostLine>(ends, wakeFd);
  if (ends.options.askCharset) ProbeLineCharset(*opened, fallbackUtf8);
  return opened;
}

std::unique_ptr<SerialLine> OpenHostLine(const std::string& setting, std::string& error) {
  return OpenHostLine(ReadLineSetting(setting, setting), error);
}
