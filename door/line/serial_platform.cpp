// Opening the configured lines at start. A line and its UART live until the
// process ends: a host line's I/O thread may still be talking to them then, so
// they are never destroyed.
#include "door/line/serial_platform.h"

#include <fcntl.h>

#include <memory>
#include <vector>

#include "door/line/host_line.h"
#include "door/line/host_line_open.h"
#include "door/machine/com_ports.h"
#include "door/machine/low_memory.h"
#include "door/machine/machine_wake.h"
#include "door/machine/serial_line.h"

namespace {

constexpr const char* PortNames[2] = {"DOOR_COM1", "DOOR_COM2"};

// The settings the program started with, one per port.
LineSetting settings[2];
std::string lineErrors[2];
// The lines the platform opened, told when the program ends; the machine is
// told of each, for the task's halts.
std::vector<SerialLine*> lines;

void InstallLine(int port, std::unique_ptr<SerialLine> line) {
  lines.push_back(line.get());
  AddHaltingLine(line.get());
  InstallComPort(port, line.release());
}

bool PortSettingGiven(int port) {
  const LineSetting& setting = settings[port - 1];
  return setting.kind != LineKind::None || !setting.error.empty();
}

void StartPort(int port) {
  const LineSetting& setting = settings[port - 1];
  SetBiosComPortBase(port - 1, 0);
  if (!PortSettingGiven(port)) {
    lineErrors[port - 1] = std::string(PortNames[port - 1]) + " is not set: no line on this port";
    return;
  }
  std::string error;
  std::unique_ptr<SerialLine> line = OpenHostLine(setting, error);
  if (!line) {
    lineErrors[port - 1] =
        setting.source + ": " + (error.empty() ? "the line cannot be opened" : error);
    return;
  }
  lineErrors[port - 1].clear();
  InstallLine(port, std::move(line));
}

}  // namespace

void StartSerialPlatform(const LineSetting& com1, const LineSetting& com2) {
  static bool started = false;
  if (started) return;
  started = true;
  settings[0] = com1;
  settings[1] = com2;
  StartPort(1);
  StartPort(2);
}

void StartDropFileLine(int port, const LineSetting& setting, bool socket,
                       const std::string& origin) {
  if ((port != 1 && port != 2) || BiosComPortBase(port - 1) != 0) return;
  if (PortSettingGiven(port)) return;
  std::string& reason = lineErrors[port - 1];
  const int fd = setting.descriptor;
  const bool descriptor = setting.kind == LineKind::Descriptor;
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
  if (PortSettingGiven(port)) return;
  lineErrors[port - 1] = reason;
}

bool SerialPortBringsCaller(int port) {
  if (port != 1 && port != 2) return false;
  const LineKind kind = settings[port - 1].kind;
  return kind == LineKind::Listener || kind == LineKind::Connection;
}

void SetPortBinary(int port, bool on) {
  if (port != 1 && port != 2) return;
  // The line the port has now, one of those the platform opened.
  for (SerialLine* line : lines)
    if (line == ComPortLine(port))
      if (auto* host = dynamic_cast<HostLine*>(line)) host->SetBinary(on);
}

std::string SerialPlatformError(int port) {
  if (port != 1 && port != 2) return "no such port";
  return lineErrors[port - 1];
}

void StopSerialPlatform() {
  for (SerialLine* line : lines) line->ReleaseAtExit();
}

