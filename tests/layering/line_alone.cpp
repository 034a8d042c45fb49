// A program on the host lines alone: it links only door_line (and the machine
// under it), so a call from the lines into the Com driver beside them fails the
// build. It opens a line on a pipe, starts the serial platform with no ports and
// halts the machine, as the PC platform would.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "door/line/host_line_open.h"
#include "door/line/serial_platform.h"
#include "door/machine/machine_wake.h"

int main() {
  int ends[2];
  if (pipe(ends) != 0) return 1;
  std::string error;
  auto line = OpenHostLine("fd:" + std::to_string(ends[1]), error);
  StartSerialPlatform(LineSetting{}, LineSetting{});
  MachineHalting();
  StopSerialPlatform();
  const bool opened = line != nullptr;
  std::printf("the lines alone %s\n", opened ? "opened a line" : error.c_str());
  return opened ? 0 : 1;
}
