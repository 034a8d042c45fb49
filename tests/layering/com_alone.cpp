// A program on the Com driver alone: it links only door_com (and the machine
// under it), so a call from the driver into the host lines beside it fails the
// build. It opens COM1 over a test line, writes, reads and closes.
#include <cstdio>
#include <string>

#include "door/com/com.h"
#include "door/machine/com_ports.h"
#include "door/machine/simulated_line.h"

int main() {
  SimulatedLine line;
  InstallUart(1, &line);
  int16_t port = 1, speed = 2400, parity = 0, stopBits = 1, dataBits = 8, status = 0;
  ComSetBuffers(port, status);
  ComOpen(port, speed, parity, stopBits, dataBits, status);
  if (status != 0) return 1;
  ComWrite(port, "x", status);
  line.Type("y");
  std::string buffer = " ";
  int16_t count = 0;
  ComRead(port, buffer, count, status);
  ComClose(port, status);
  RemoveUart(1);
  const bool carried = line.TakeSent() == "x" && count == 1 && buffer == "y";
  std::printf("the driver alone %s\n", carried ? "carried a byte each way" : "carried nothing");
  return carried ? 0 : 1;
}
