// "auto" on a socketpair: a terminal at the far end reads the probe and
// answers (or not) as a UTF-8 or an 8-bit terminal would; the line's UTF-8
// both ways then follows the answer, and no byte of the answer is a key.
#include "door/line/host_line_probe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "door/line/host_line.h"
#include "door/line/host_line_modem.h"
#include "door/line/host_line_open.h"
#include "door/line/line_peer_test_helpers.h"

namespace {

const std::string kOffer = "\xFF\xFB\x01\xFF\xFB\x03";  // WILL ECHO, WILL SGA

struct Terminal {
  explicit Terminal() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
  ~Terminal() {
    if (fds[1] >= 0) close(fds[1]);
  }
  std::string Setting(const std::string& options) const {
    return "fd:" + std::to_string(fds[0]) + options;
  }
  int peer() const { return fds[1]; }
  int fds[2] = {-1, -1};
};

// Opens the line while the terminal, on a thread of its own, reads what comes
// first (offer and probe) and then sends answer.
std::unique_ptr<SerialLine> OpenAnswered(Terminal& terminal, const std::string& options,
                                         size_t firstBytes, const std::string& answer,
                                         std::string& seen) {
  std::thread far([&] {
    seen = ReadFor(terminal.peer(), firstBytes);
    if (!answer.empty()) WritePeer(terminal.peer(), answer);
  });
  std::string error;
  std::unique_ptr<SerialLine> line = OpenHostLine(terminal.Setting(options), error);
  far.join();
  EXPECT_TRUE(line) << error;
  return line;
}

TEST(HostLineProbe, TheTerminalsAnswerSetsUtf8BothWaysAndIsNoKey) {
  struct Case {
    const char* what;
    std::string options, answer;
    bool utf8;
  };
  const Case cases[] = {
      {"a UTF-8 terminal", ",raw,auto", "\x1B[3;2R", true},
      {"an 8-bit terminal", ",raw,auto", "\x1B[3;3R", false},
      {"keys typed before the answer", ",raw,auto", "x7\x1B[A\x1B[3;2R", true},
      {"no answer", ",raw,auto", "", false},
      {"no answer, utf8 written", ",raw,auto,utf8", "", true},
      {"an 8-bit answer, utf8 written", ",raw,auto,utf8", "\x1B[3;3R", false},
      {"an answer that says nothing", ",raw,auto,utf8", "\x1B[3;1R", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal terminal;
    KeyRecorder uart;
    std::string seen;
    auto line = OpenAnswered(terminal, c.options, CharsetProbe().size(), c.answer, seen);
    ASSERT_TRUE(line);
    EXPECT_EQ(seen, CharsetProbe());
    EXPECT_EQ(ReadFor(terminal.peer(), CharsetProbeErase().size()), CharsetProbeErase());

    line->Attach(&uart);
    SendToLine(*line, "\xDB");
    line->TaskHalting();
    EXPECT_EQ(ReadFor(terminal.peer(), c.utf8 ? 3 : 1), c.utf8 ? "\xE2\x96\x88" : "\xDB");
    // Both read a UTF-8 "ä"; a CP437 caller's "é" is a letter only on CP437.
    ASSERT_TRUE(WritePeer(terminal.peer(), "k\xC3\xA4\x82"));
    const std::string keys = c.utf8 ? "k\x84" : "k\x84\x82";
    EXPECT_EQ(uart.Keys(keys.size()), keys);
    line.reset();
  }
}

// On a socket the door serves, the negotiation goes out before the probe, and
// the peer's telnet answers around the report are neither keys nor in its way.
TEST(HostLineProbe, OnATelnetSocketTheOfferComesFirst) {
  Terminal terminal;
  KeyRecorder uart;
  std::string seen;
  auto line = OpenAnswered(terminal, ",auto", kOffer.size() + CharsetProbe().size(),
                           "\xFF\xFD\x01\x1B[3;\xFF\xFD\x03" "2R", seen);
  ASSERT_TRUE(line);
  EXPECT_EQ(seen, kOffer + CharsetProbe());
  EXPECT_EQ(ReadFor(terminal.peer(), CharsetProbeErase().size()), CharsetProbeErase());
  line->Attach(&uart);
  SendToLine(*line, "\xDB");
  line->TaskHalting();
  EXPECT_EQ(ReadFor(terminal.peer(), 3), "\xE2\x96\x88");
  ASSERT_TRUE(WritePeer(terminal.peer(), "k"));
  EXPECT_EQ(uart.Keys(1), "k");
}

// An answer still coming when the probe ends, cut by its wait or longer than
// the probe keeps: the line drops the rest of it up to its end, however long,
// and the keys after it count. The far end sends the rest only once it has the
// erase, which the probe sends after it stopped listening.
TEST(HostLineProbe, AnAnswerStillComingWhenTheProbeEndsIsDroppedWhole) {
  const std::string digits(100000, '1');
  struct Case {
    const char* what;
    std::string head, rest, keys;
  };
  const Case cases[] = {
      {"100,000 digits", "\x1B[3;" + digits.substr(0, 1000), digits + "R" + "k", "k"},
      {"a report cut by the wait", "\x1B[3;", "2Rk", "k"},
      {"an answer that never ends: Enter is a key", "\x1B[" + digits.substr(0, 1000),
       digits + "\rk", "\rk"},
      {"an Escape cut from its bracket", "x\x1B", "[3;2Rk", "k"},
      {"no answer begun: every key counts", "x", "7k", "7k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal terminal;
    KeyRecorder uart;
    std::string seen, erase;
    std::thread far([&] {
      seen = ReadFor(terminal.peer(), CharsetProbe().size());
      WritePeer(terminal.peer(), c.head);
      erase = ReadFor(terminal.peer(), CharsetProbeErase().size());
      WritePeer(terminal.peer(), c.rest);
    });
    std::string error;
    std::unique_ptr<SerialLine> line = OpenHostLine(terminal.Setting(",raw,auto"), error);
    ASSERT_TRUE(line) << error;
    line->Attach(&uart);
    far.join();
    EXPECT_EQ(seen, CharsetProbe());
    EXPECT_EQ(erase, CharsetProbeErase());
    EXPECT_EQ(uart.Keys(c.keys.size()), c.keys);
    ASSERT_TRUE(WritePeer(terminal.peer(), "z"));
    EXPECT_EQ(uart.Keys(c.keys.size() + 1), c.keys + "z");
    line.reset();
  }
}

// A caller gone during the probe: the line opens with its carrier down.
TEST(HostLineProbe, ACallerWhoHangsUpLeavesTheLineDown) {
  Terminal terminal;
  std::thread far([&] {
    ReadFor(terminal.peer(), CharsetProbe().size());
    close(terminal.fds[1]);
    terminal.fds[1] = -1;
  });
  std::string error;
  auto line = OpenHostLine(terminal.Setting(",raw,auto"), error);
  far.join();
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->ModemInputs() & MsrCarrier, 0);
}

}  // namespace
