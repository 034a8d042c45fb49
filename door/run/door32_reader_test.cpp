// DOOR32.SYS: the eleven lines, the kind of line and its handle, and an exit
// that leaves the file as the BBS wrote it.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "door/com/com.h"
#include "door/line/serial_platform.h"
#include "door/machine/com_ports.h"
#include "door/machine/low_memory.h"
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_kind.h"
#include "door/terminal/door_info.h"

namespace {

// A telnet caller on socket handle 5 at 38400 on node 4 with 50 minutes, ANSI.
std::vector<std::string> Door32Lines() {
  return {"2", "5", "38400", "Mystic 1.12 A48", "17", "John Doe", "Jdoe", "30", "50", "1", "4"};
}

std::string ReadPeer(int fd, size_t count) {
  std::string got;
  char chunk[256];
  while (got.size() < count) {
    pollfd in = {fd, POLLIN, 0};
    if (poll(&in, 1, 2000) <= 0) break;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace

TEST(Door32Kind, NamedByThePathInAnyCaseOrByTheCommandWord) {
  EXPECT_EQ(ChooseDropFileKind("/sbbs/node1/DOOR32.SYS", "DOOR.CFG"), "DOOR32");
  EXPECT_EQ(ChooseDropFileKind("/mystic/temp1/door32.sys", "DOOR.CFG"), "DOOR32");
  EXPECT_EQ(ChooseDropFileKind("DROP.TXT", "DOOR.CFG DOOR32"), "DOOR32");
  EXPECT_EQ(ChooseDropFileKind("/bbs/DOOR.SYS", "DOOR.CFG"), "DOORSYS");
}

TEST_F(DoorRunTest, Door32ReadsTheCallerAndALocalLine) {
  std::vector<std::string> lines = Door32Lines();
  lines[0] = "0";
  ASSERT_EQ(StartWithDropFile("DOOR32.SYS", Lines(lines)), KitReturned);
  EXPECT_EQ(DoorInfo.DropFileKind, "DOOR32");
  EXPECT_EQ(DoorInfo.BaudRate, 1);
  EXPECT_EQ(DoorInfo.ComPortNumber, 0);
  EXPECT_EQ(DoorInfo.UserRecordNumber, 17);
  EXPECT_EQ(DoorInfo.UserName, "John Doe");
  EXPECT_EQ(DoorInfo.UserSecurity, 30);
  EXPECT_EQ(DoorInfo.MinutesAllowed, 50);
  EXPECT_EQ(DoorInfo.GraphicsMode, 1);
  EXPECT_EQ(DoorInfo.NodeNumber, 4);
  EXPECT_EQ(DoorInfo.TimeLeft, 50);
}

TEST_F(DoorRunTest, Door32EmulationNameAndSpeed) {
  struct Case {
    const char* emulation;
    const char* realName;
    const char* speed;
    float graphics;
    const char* userName;
    int32_t baudRate;
  };
  const Case cases[] = {
      {"0", "John Doe", "38400", 0, "John Doe", 38400},  // ASCII
      {"2", "John Doe", "0", 1, "John Doe", 115200},     // AVATAR as ANSI; a socket has no rate
      {"4", "", "57600", 1, "Jdoe", 57600},              // no real name: the alias
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emulation);
    ConnectCom1();  // a line on COM1 already: the handle is not used
    std::vector<std::string> lines = Door32Lines();
    lines[9] = c.emulation;
    lines[5] = c.realName;
    lines[2] = c.speed;
    ASSERT_EQ(StartWithDropFile("door32.sys", Lines(lines, "\n")), KitReturned);
    EXPECT_EQ(DoorInfo.GraphicsMode, c.graphics);
    EXPECT_EQ(DoorInfo.UserName, c.userName);
    EXPECT_EQ(DoorInfo.BaudRate, c.baudRate);
    EXPECT_EQ(DoorInfo.ComPortNumber, 1);
    TearDown();
    SetUp();
  }
}

TEST_F(DoorRunTest, Door32IsNotWrittenBackAndAShortOneIsDamaged) {
  const std::string written = Lines(Door32Lines());
  ConnectCom1();
  ASSERT_EQ(StartWithDropFile("DOOR32.SYS", written), KitReturned);
  DoorInfo.ExitLine1Color = -1;
  DoorInfo.CreditMinutes = 10;
  ASSERT_EQ(ExitDoor(), 0);
  EXPECT_EQ(ReadFile("DOOR32.SYS"), written);

  TearDown();
  SetUp();
  std::vector<std::string> lines = Door32Lines();
  lines.resize(9);
  EXPECT_NE(StartWithDropFile("DOOR32.SYS", Lines(lines)), KitReturned);
  EXPECT_NE(ScreenText().find("it has 9 lines, 11 are needed"), std::string::npos) << ScreenText();
}

// With no DOOR_COM1 the handle is the line: a socket becomes a telnet line
// that opens its negotiation; a handle that is not open, or not a socket when
// the file says telnet, ends the start with the reason beside the open failure;
// handle -1 (a BBS that listens for the door) says which setting to use.
TEST_F(DoorRunTest, Door32HandleBecomesTheLine) {
  const char* saved = std::getenv("DOOR_COM1");
  const std::string savedValue = saved ? saved : "";
  unsetenv("DOOR_COM1");

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::vector<std::string> lines = Door32Lines();
  lines[1] = std::to_string(pair[0]);
  ASSERT_EQ(StartWithDropFile("DOOR32.SYS", Lines(lines)), KitReturned);
  EXPECT_EQ(BiosComPortBase(0), Com1Base);
  int16_t port = 1, status = 0;
  ComWrite(port, "hi\xFF", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadPeer(pair[1], 10), "\xFF\xFB\x01\xFF\xFB\x03hi\xFF\xFF");
  ComClose(port, status);
  RemoveComPort(1);
  close(pair[1]);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  struct Case {
    std::string handle, reason;
  };
  const Case cases[] = {
      {std::to_string(pipeFds[0]),
       "DOOR32.SYS socket handle " + std::to_string(pipeFds[0]) + ": handle " +
           std::to_string(pipeFds[0]) + " is not a socket"},
      {"977", "DOOR32.SYS socket handle 977: handle 977 is not open in this program"},
      {"-1", "DOOR32.SYS socket handle -1: no socket; set DOOR_COM1=connect:HOST:PORT"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    lines[1] = c.handle;
    EXPECT_EQ(StartWithDropFile("DOOR32.SYS", Lines(lines)), 1);
    EXPECT_NE(ScreenText().find("Error -1  opening comm port"), std::string::npos) << ScreenText();
    EXPECT_NE(ScreenText().find(c.reason), std::string::npos) << ScreenText();
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
  if (saved) setenv("DOOR_COM1", savedValue.c_str(), 1);
}
