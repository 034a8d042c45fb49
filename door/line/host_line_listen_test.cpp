// listen:HOST:PORT with loopback connections in front of it: the ones that never
// speak, and the caller.
#include "door/line/host_line_listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "door/line/host_line.h"
#include "door/line/host_line_open.h"
#include "door/line/line_notice.h"
#include "door/line/line_peer_test_helpers.h"
#include "door/machine/serial_line.h"

namespace {

// What the listener told the sysop.
std::mutex noticeMutex;
std::condition_variable noticeCame;
std::vector<std::string> notices;

void KeepNotice(const std::string& text) {
  std::lock_guard<std::mutex> lock(noticeMutex);
  notices.push_back(text);
  noticeCame.notify_all();
}

bool NoticeStartingWith(const std::string& start) {
  std::unique_lock<std::mutex> lock(noticeMutex);
  return noticeCame.wait_for(lock, std::chrono::seconds(5), [&] {
    for (const std::string& text : notices)
      if (text.compare(0, start.size(), start) == 0) return true;
    return false;
  });
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether the peer closed fd within a second: an end of file, or a reset for a
// connection still waiting to be accepted when the listening socket closed.
bool ClosedByThePeer(int fd) {
  pollfd in = {fd, POLLIN, 0};
  if (poll(&in, 1, 1000) != 1) return false;
  char byte;
  const ssize_t got = read(fd, &byte, 1);
  return got == 0 || (got < 0 && errno == ECONNRESET);
}

struct ListenCase {
  const char* settings;  // after the address
  std::string offer;     // what every connection receives as it comes
  std::string answer;    // the caller's first bytes, none of them a key
};

class HostLineListen : public testing::TestWithParam<ListenCase> {
 protected:
  void SetUp() override {
    std::lock_guard<std::mutex> lock(noticeMutex);
    notices.clear();
    SetLineNoticeHook(KeepNotice);
  }
  void TearDown() override { SetLineNoticeHook(nullptr); }
};

// A port scan's connect-and-close and a silent connection come first; the one
// that speaks is the caller, at once, with its first bytes intact, and the
// silent one is closed then. Utf8 keeps the character-set question out.
TEST_P(HostLineListen, TheFirstConnectionThatSpeaksIsTheCaller) {
  const ListenCase& given = GetParam();
  const int port = FreePort();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  std::unique_ptr<SerialLine> line;
  std::string error;
  std::thread opening([&] { line = OpenHostLine("listen:" + address + given.settings, error); });
  ASSERT_TRUE(NoticeStartingWith("Waiting for a caller on " + address));

  const int scan = Connect(port);
  ASSERT_GE(scan, 0);
  close(scan);
  const int silent = Connect(port);
  EXPECT_EQ(ReadFor(silent, given.offer.size()), given.offer);
  const int caller = Connect(port);
  EXPECT_EQ(ReadFor(caller, given.offer.size()), given.offer);
  EXPECT_TRUE(NoticeStartingWith("A connection from 127.0.0.1:"));
  ASSERT_TRUE(WritePeer(caller, given.answer + "7"));
  opening.join();
  ASSERT_TRUE(line) << error;

  KeyRecorder uart;
  line->Attach(&uart);
  EXPECT_EQ(uart.Keys(1), "7");
  EXPECT_TRUE(ClosedByThePeer(silent));
  EXPECT_LT(Connect(port), 0);  // one caller: nobody listens any more
  SendToLine(*line, "X");
  line->TaskHalting();
  EXPECT_EQ(ReadFor(caller, 1), "X");  // the offer went once, before the caller spoke
  {
    std::lock_guard<std::mutex> lock(noticeMutex);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].find(" closed before sending anything: still waiting"), std::string::npos)
        << notices[1];
  }
  line.reset();
  close(silent);
  close(caller);
}

const std::string kOffer = "\xFF\xFB\x01\xFF\xFB\x03";  // WILL ECHO, WILL SUPPRESS-GO-AHEAD

INSTANTIATE_TEST_SUITE_P(
    Sessions, HostLineListen,
    testing::Values(ListenCase{",utf8", kOffer, "\xFF\xFD\x01\xFF\xFD\x03"},  // DO ECHO, DO SGA
                    ListenCase{",raw,utf8", "", ""}),
    [](const testing::TestParamInfo<ListenCase>& info) {
      return info.param.offer.empty() ? std::string("Raw") : std::string("Telnet");
    });

}  // namespace
