// connect:HOST:PORT against a loopback socket that stands in for the BBS.
#include "door/line/host_line_connect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/line/host_line.h"
#include "door/line/host_line_open.h"
#include "door/line/line_peer_test_helpers.h"

namespace {

// A port on the loopback address that the test listens on, as the BBS does.
class BbsPort {
 public:
  BbsPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 1);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~BbsPort() {
    if (peer_ >= 0) close(peer_);
    if (fd_ >= 0) close(fd_);
  }
  std::string Port() const { return std::to_string(port_); }
  // The door's connection, as the BBS accepts it.
  int Accept() {
    peer_ = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_;
  }
  // Nobody listens there any more: a connection is refused.
  void Close() {
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

// The BBS keeps the caller's telnet session: the door's bytes go as they are,
// 0xFF undoubled, with no negotiation first, and the caller's bytes come in
// untouched, a telnet command's bytes included.
TEST(HostLineConnect, CarriesPlainBytesBothWaysUntilTheBbsCloses) {
  BbsPort bbs;
  std::string error;
  KeyRecorder uart;
  auto line = OpenHostLine("connect:127.0.0.1:" + bbs.Port(), error);
  ASSERT_TRUE(line) << error;
  const int peer = bbs.Accept();
  ASSERT_GE(peer, 0);
  line->Attach(&uart);
  SendToLine(*line, "Welcome\r\n\xDB\xFF");
  line->TaskHalting();
  EXPECT_EQ(ReadFor(peer, 11), "Welcome\r\n\xDB\xFF");
  ASSERT_TRUE(WritePeer(peer, "7\xFF\xFB\x01"));
  EXPECT_EQ(uart.Keys(4), "7\xFF\xFB\x01");
  close(peer);
  EXPECT_TRUE(uart.WaitForCarrierLoss());
}

// Written, telnet says the BBS passes the caller's session through: the door
// serves it, offering first and doubling 0xFF.
TEST(HostLineConnect, TelnetWrittenOpensTheNegotiation) {
  BbsPort bbs;
  std::string error;
  KeyRecorder uart;
  auto line = OpenHostLine("connect:" + bbs.Port() + ",telnet", error);
  ASSERT_TRUE(line) << error;
  const int peer = bbs.Accept();
  line->Attach(&uart);
  SendToLine(*line, "\xFF");
  line->TaskHalting();
  EXPECT_EQ(ReadFor(peer, 8), "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFF");
}

TEST(HostLineConnect, RefusedWithTheAddressAndTheReason) {
  BbsPort gone;
  const std::string port = gone.Port();
  gone.Close();
  struct Case {
    std::string setting, error;
  };
  const Case cases[] = {
      {"connect:127.0.0.1:" + port, "cannot connect to 127.0.0.1:" + port + ": Connection refused"},
      {"connect:" + port + ",telnet", "cannot connect to 127.0.0.1:" + port + ": Connection refused"},
      {"connect:127.0.0.1:telnet", "cannot connect to 127.0.0.1:telnet: not HOST:PORT"},
      {"connect:127.0.0.1:70000", "cannot connect to 127.0.0.1:70000: not HOST:PORT"},
      {"connect:", "cannot connect to : not HOST:PORT"},
      {"connect:127.0.0.1:23,ascii", "unknown line setting \"ascii\" (telnet, raw, utf8 or auto)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(OpenHostLine(c.setting, error)) << c.setting;
    EXPECT_EQ(error, c.error) << c.setting;
  }
}

}  // namespace
