// Opening the configured lines at start. A line and its UART live until the
// process ends: a host line's I/O thread may still be talking to them then, so
// they are never destroyed.
#include "door/serial/serial_platform.h"

#include <fcntl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "door/serial/com_ports.h"
#include "door/serial/host_line.h"
#include "door/serial/line_setting.h"
#include "door/serial/machine.h"
#include "door/serial/serial_line.h"

namespace {

constexpr const char* LineSettings[2] = {"DOOR_COM1", "DOOR_COM2"};

std::string lineErrors[2];
// The lines the machine tells when the task halts and when the program ends.
std::vector<SerialLine*> lines;

void InstallLine(int port, std::unique_ptr<SerialLine> line) {
  lines.push_back(line.get());
  InstallComPort(port, line.release());
}

void StartPort(int port) {
  const char* name = LineSettings[port - 1];
  const char* setting = std::getenv(name);
  SetBiosComPortBase(port - 1, 0);
  if (!setting || !*setting) {
    lineErrors[port - 1] = std::string(name) + " is not set: no line on this port";
    return;
  }
  std::string error;
  std::unique_ptr<SerialLine> line = OpenHostLine(setting, error);
  if (!line) {
    lineErrors[port - 1] = std::string(name) + "=" + setting + ": " +
                           (error.empty() ? "the line cannot be opened" : error);
    return;
  }
  lineErrors[port - 1].clear();
  InstallLine(port, std::move(line));
}

}  // namespace

void StartSerialPlatform() {
  static bool started = false;
  if (started) return;
  started = true;
  StartPort(1);
  StartPort(2);
}

void StartDropFileLine(int port, const std::string& setting, bool socket,
                       const std::string& origin) {
  if ((port != 1 && port != 2) || BiosComPortBase(port - 1) != 0) return;
  const char* given = std::getenv(LineSettings[port - 1]);
  if (given && *given) return;
  std::string& reason = lineErrors[port - 1];
  int fd = -1;
  const bool descriptor = ParseLineDescriptor(LineSettingLine(setting), fd);
  if (descriptor && fcntl(fd, F_GETFD) < 0) {
    reason = origin + ": handle " + std::to_string(fd) + " is not open in this program";
    return;
  }
  if (socket && descriptor && !IsStreamSocketDescriptor(fd)) {
    reason = origin + ": handle " + std::to_string(fd) + " is not a socket";
    return;
  }
  std::string error;
  std::unique_ptr<SerialLine> line = OpenHostLine(setting, error);
  if (!line) {
    reason = origin + ": " + error;
    return;
  }
  reason.clear();
  InstallLine(port, std::move(line));
}

void NoDropFileLine(int port, const std::string& reason) {
  if ((port != 1 && port != 2) || BiosComPortBase(port - 1) != 0) return;
  const char* given = std::getenv(LineSettings[port - 1]);
  if (given && *given) return;
  lineErrors[port - 1] = reason;
}

bool SerialPortBringsCaller(int port) {
  if (port != 1 && port != 2) return false;
  const char* setting = std::getenv(LineSettings[port - 1]);
  if (!setting) return false;
  const std::string line = LineSettingLine(setting);
  return line.compare(0, 7, "listen:") == 0 || line.compare(0, 8, "connect:") == 0;
}

std::string SerialPlatformError(int port) {
  if (port != 1 && port != 2) return "no such port";
  return lineErrors[port - 1];
}

void StopSerialPlatform() {
  for (SerialLine* line : lines) line->ReleaseAtExit();
}

const std::vector<SerialLine*>& SerialPlatformLines() { return lines; }

void AddSerialPlatformLine(SerialLine* line) { lines.push_back(line); }

void RemoveSerialPlatformLine(SerialLine* line) { std::erase(lines, line); }
