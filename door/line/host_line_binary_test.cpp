// A host line switched to binary for a file transfer: every byte value both
// ways, as it is, on a pty and on a socket, with telnet and UTF-8 and without;
// the line's own settings back after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "door/line/host_line.h"
#include "door/line/host_line_open.h"
#include "door/line/line_peer_test_helpers.h"

namespace {

std::string AllBytesAndLineEnds() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + std::string("\r\0\r\n\xFF\xFF\xC3\xA9", 8);
}

std::string Doubled(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\xFF' ? std::string("\xFF\xFF") : std::string(1, c);
  return out;
}

TEST(HostLineBinary, EveryByteGoesBothWaysAsItIsAndTheSettingsComeBack) {
  const std::string iac = "\xFF";
  const std::string bin(1, '\0');
  struct Case {
    std::string options;
    bool socket, telnet, utf8;
  };
  const Case cases[] = {
      {"", false, false, false},        {",utf8", false, false, true},
      {",raw", true, false, false},     {",raw,utf8", true, false, true},
      {",telnet", true, true, false},   {",telnet,utf8", true, true, true},
  };
  for (const Case& c : cases) {
    const std::string trace = (c.socket ? "socket" : "pty") + c.options;
    int peer = -1, ours = -1;
    std::string setting;
    if (c.socket) {
      int fds[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      ours = fds[0];
      peer = fds[1];
      setting = "fd:" + std::to_string(ours) + c.options;
    } else {
      peer = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_TRUE(peer >= 0 && grantpt(peer) == 0 && unlockpt(peer) == 0);
      setting = ptsname(peer) + c.options;
    }
    KeyRecorder uart;
    std::string error;
    std::unique_ptr<SerialLine> opened = OpenHostLine(setting, error);
    ASSERT_TRUE(opened) << trace << ": " << error;
    auto* line = dynamic_cast<HostLine*>(opened.get());
    ASSERT_TRUE(line) << trace;
    line->Attach(&uart);
    if (c.telnet) ReadFor(peer, 6);  // the session's offer: WILL ECHO, WILL SGA

    line->SetBinary(true);
    const std::string bytes = AllBytesAndLineEnds();
    if (c.telnet) {
      EXPECT_EQ(ReadFor(peer, 6), iac + "\xFB" + bin + iac + "\xFD" + bin) << trace;
      ASSERT_TRUE(WritePeer(peer, iac + "\xFD" + bin + iac + "\xFB" + bin));  // DO, WILL
    }
    SendToLine(*line, bytes);
    const std::string carried = c.telnet ? Doubled(bytes) : bytes;
    // No answer to the peer's DO and WILL comes first, or after (below).
    EXPECT_EQ(ReadFor(peer, carried.size()), carried) << trace;
    ASSERT_TRUE(WritePeer(peer, carried));
    EXPECT_EQ(uart.Keys(bytes.size()), bytes) << trace;

    line->SetBinary(false);
    if (c.telnet) {
      EXPECT_EQ(ReadFor(peer, 6), iac + "\xFC" + bin + iac + "\xFE" + bin) << trace;
    }
    SendToLine(*line, "\xDB");
    EXPECT_EQ(ReadFor(peer, c.utf8 ? 3 : 1), c.utf8 ? "\xE2\x96\x88" : "\xDB") << trace;
    ASSERT_TRUE(WritePeer(peer, "\xC3\xA9"));  // é typed as UTF-8: one CP437 letter again
    EXPECT_EQ(uart.Keys(bytes.size() + 1).substr(bytes.size()), "\x82") << trace;
    opened.reset();
    close(peer);
  }
}

}  // namespace
