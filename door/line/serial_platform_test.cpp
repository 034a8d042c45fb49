// The ports as the settings give them, end to end through the driver: a line
// that cannot be opened leaves its port absent with the reason kept; a socket
// passed as fd:N carries the door's output, the caller's input and, at the
// caller's hang-up, the carrier loss, with the real tick running. Each case runs
// in a fresh process, since the platform starts once per program.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "door/com/com.h"
#include "door/line/serial_platform.h"
#include "door/machine/low_memory.h"

namespace {

using namespace std::chrono_literals;

// Steps of the child process: the exit code names the first one that failed.
enum Step {
  Passed = 0,
  MissingPortListed = 10,
  NoReason,
  SocketPortAbsent,
  ReasonForAWorkingPort,
  OpenFailed,
  OutputMissing,
  InputMissing,
  CarrierMissing,
  CarrierStillPresent,
};

std::string ReadPeer(int fd, size_t want) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 50) != 1) continue;
    char chunk[64];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, n);
  }
  return got;
}

template <typename Condition>
bool WaitFor(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

int16_t CarrierBit(int16_t port) {
  int16_t b[8] = {}, status = 99;
  ComModemStatus(port, b[7], b[6], b[5], b[4], b[3], b[2], b[1], b[0], status);
  return status == 0 ? b[7] : -1;
}

int RunDoorOnASocket() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return SocketPortAbsent;
  const std::string socket = "fd:" + std::to_string(pair[0]);
  StartSerialPlatform(ReadLineSetting("/nonexistent/serial-line", "DOOR_COM1=/nonexistent/serial-line"),
                      ReadLineSetting(socket, "DOOR_COM2=" + socket));

  if (BiosComPortBase(0) != 0) return MissingPortListed;
  if (SerialPlatformError(1).find("DOOR_COM1") == std::string::npos) return NoReason;
  if (BiosComPortBase(1) != 0x2F8) return SocketPortAbsent;
  if (!SerialPlatformError(2).empty()) return ReasonForAWorkingPort;

  int16_t port = 2, speed = -1152, parity = 0, stopBits = 1, dataBits = 8, status = 99;
  ComSetBuffers(port, status);
  ComOpen(port, speed, parity, stopBits, dataBits, status);
  if (status != 0) return OpenFailed;

  // A socket is a telnet session the door owns: the offer of echo and
  // suppressed go-ahead comes first.
  ComWrite(port, "Welcome\r\n", status);
  if (status != 0 || ReadPeer(pair[1], 15) != "\xFF\xFB\x01\xFF\xFB\x03Welcome\r\n")
    return OutputMissing;

  if (write(pair[1], "typed", 5) != 5) return InputMissing;
  int16_t count = 0;
  if (!WaitFor([&] {
        ComRxCount(port, count, status);
        return count == 5;
      }))
    return InputMissing;
  std::string buffer(5, ' ');
  ComRead(port, buffer, count, status);
  if (buffer != "typed") return InputMissing;

  if (CarrierBit(port) != 1) return CarrierMissing;
  close(pair[1]);  // the caller hangs up
  if (!WaitFor([&] { return CarrierBit(port) == 0; })) return CarrierStillPresent;
  return Passed;
}

int RunWithoutSettings() {
  StartSerialPlatform(LineSetting{}, LineSetting{});
  if (BiosComPortBase(0) != 0 || BiosComPortBase(1) != 0) return MissingPortListed;
  if (SerialPlatformError(1).find("DOOR_COM1") == std::string::npos) return NoReason;
  int16_t port = 1, speed = 2400, parity = 0, stopBits = 1, dataBits = 8, status = 99;
  ComSetBuffers(port, status);
  ComOpen(port, speed, parity, stopBits, dataBits, status);
  return status == -1 ? Passed : OpenFailed;
}

class SerialPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SerialPlatformTest, UnopenableLineIsAbsentAndASocketLineCarriesTheCall) {
  EXPECT_EXIT(_exit(RunDoorOnASocket()), ::testing::ExitedWithCode(Passed), "");
}

TEST_F(SerialPlatformTest, NoSettingMeansNoPort) {
  EXPECT_EXIT(_exit(RunWithoutSettings()), ::testing::ExitedWithCode(Passed), "");
}

}  // namespace
