// Host lines on real descriptors: a pty pair (the line opens the slave, the test
// is the caller on the master), a socketpair passed as fd:N, and stdio.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "door/line/host_line.h"
#include "door/line/host_line_modem.h"
#include "door/line/host_line_open.h"
#include "door/line/host_line_termios.h"
#include "door/line/line_peer_test_helpers.h"
#include "door/line/line_setting.h"
#include "door/machine/interrupts.h"
#include "door/machine/machine_wake.h"
#include "door/machine/serial_line.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the UART: records what the line reports.
class RecordingUart : public UartLineEvents {
 public:
  void LineReceived(uint8_t byte) override {
    std::lock_guard<std::mutex> lock(mutex_);
    received_ += static_cast<char>(byte);
    receivedOn_ = std::this_thread::get_id();
    changed_.notify_all();
  }
  std::thread::id ReceivedOn() {
    std::lock_guard<std::mutex> lock(mutex_);
    return receivedOn_;
  }
  void LineTransmitterReady() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++ready_;
    changed_.notify_all();
  }
  void LineModemInputs(uint8_t msrHighBits) override {
    std::lock_guard<std::mutex> lock(mutex_);
    modem_.push_back(msrHighBits);
    changed_.notify_all();
  }

  bool WaitForBytes(size_t count) {
    return WaitUntil([&] { return received_.size() >= count; });
  }
  bool WaitForCarrierLoss() {
    return WaitUntil([&] { return !modem_.empty() && !(modem_.back() & MsrCarrier); });
  }
  bool WaitForReadyAfter(int seen) {
    return WaitUntil([&] { return ready_ > seen; });
  }
  int ReadyCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
  }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::vector<uint8_t> Modem() {
    std::lock_guard<std::mutex> lock(mutex_);
    return modem_;
  }

 private:
  template <typename Done>
  bool WaitUntil(Done done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 1s, done);
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string received_;
  std::thread::id receivedOn_;
  std::vector<uint8_t> modem_;
  int ready_ = 0;
};

std::string AllByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// What a door sends: CP437 blocks, CR LF, an ANSI colour, NUL, XON/XOFF, ^C, ^Z.
const std::string kDoorOutput =
    "Welcome\r\n\xDC\xDB\xDF\x1B[1;33m\x1B[0m" + std::string(1, '\0') + "\x11\x13\x03\x1A\xFF";

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<size_t>(n);
  }
}

void SendAll(SerialLine& line, const std::string& bytes) {
  for (char c : bytes) ASSERT_TRUE(line.Send(static_cast<uint8_t>(c)));
}

// Sends a counted pattern until the line has refused for a while: its buffer
// and the kernel's are then full. Returns what was accepted.
std::string FillUntilStalled(SerialLine& line) {
  std::string accepted;
  auto refusingSince = std::chrono::steady_clock::now();
  bool refusing = false;
  while (accepted.size() < (1u << 22)) {
    const uint8_t byte = static_cast<uint8_t>(accepted.size() % 251);
    if (line.Send(byte)) {
      accepted += static_cast<char>(byte);
      refusing = false;
      continue;
    }
    if (!refusing) refusingSince = std::chrono::steady_clock::now();
    refusing = true;
    if (std::chrono::steady_clock::now() - refusingSince > 100ms) break;
    std::this_thread::sleep_for(1ms);
  }
  return accepted;
}

struct PtyPair {
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slavePath = ptsname(master);
  }
  ~PtyPair() { CloseMaster(); }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  int master = -1;
  std::string slavePath;
};

struct SocketPair {
  SocketPair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
  ~SocketPair() {
    ClosePeer();
    if (fds[0] >= 0 && fcntl(fds[0], F_GETFD) >= 0) close(fds[0]);
  }
  // Plain bytes unless the test asks for the socket's default (telnet).
  std::string Setting(const std::string& options = ",raw") const {
    return "fd:" + std::to_string(fds[0]) + options;
  }
  int peer() const { return fds[1]; }
  void ClosePeer() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

// Each test declares its RecordingUart before the line, so the line (and its
// I/O thread) is gone before the UART it reports to.
std::unique_ptr<SerialLine> Open(const std::string& setting) {
  std::string error;
  std::unique_ptr<SerialLine> line = OpenHostLine(setting, error);
  EXPECT_TRUE(line) << error;
  return line;
}

// A host line on a fresh pty, attached to its recording UART. Members go in
// reverse: the line (and its I/O thread) before the UART it reports to.
struct AttachedPty {
  AttachedPty() {
    if (line) line->Attach(&uart);
  }
  PtyPair pty;
  RecordingUart uart;
  std::unique_ptr<SerialLine> line = Open(pty.slavePath);
};

// Sends as the UART does, with the interrupt lock held.
void SendAsTheUart(SerialLine& line, const std::string& bytes) {
  InterruptsOff off;
  for (char c : bytes) ASSERT_TRUE(line.Send(static_cast<uint8_t>(c)));
}

TEST(HostLinePty, BytesFromTheCallerArriveUnchangedEvenBeforeAttach) {
  PtyPair pty;
  RecordingUart uart;
  auto line = Open(pty.slavePath);
  ASSERT_TRUE(line);
  WriteAll(pty.master, AllByteValues());  // waits in the kernel until a UART listens
  line->Attach(&uart);
  ASSERT_TRUE(uart.WaitForBytes(256));
  EXPECT_EQ(uart.Received(), AllByteValues());
}

// On a CP437 line a UTF-8 caller's "é" is the one CP437 byte, also when its
// bytes come in two writes; a CP437 caller's "├" (C3h, the start of an "é" in
// UTF-8) typed alone still arrives once nothing has followed it for a moment,
// and what comes after it then is a key of its own.
TEST(HostLinePty, AUtf8LetterIsOneByteAndALoneLeadByteStillArrives) {
  AttachedPty a;
  ASSERT_TRUE(a.line);
  WriteAll(a.pty.master, "\xC3\xA9");
  WriteAll(a.pty.master, "\xC3");
  WriteAll(a.pty.master, "\xA9");
  ASSERT_TRUE(a.uart.WaitForBytes(2));
  EXPECT_EQ(a.uart.Received(), "\x82\x82");
  WriteAll(a.pty.master, "\xC3");
  ASSERT_TRUE(a.uart.WaitForBytes(3));
  EXPECT_EQ(a.uart.Received(), "\x82\x82\xC3");
  WriteAll(a.pty.master, "\xA9");
  ASSERT_TRUE(a.uart.WaitForBytes(4));
  EXPECT_EQ(a.uart.Received(), "\x82\x82\xC3\xA9");
}

TEST(HostLinePty, SentBytesLeaveUntranslated) {
  PtyPair pty;
  RecordingUart uart;
  auto line = Open(pty.slavePath);
  ASSERT_TRUE(line);
  line->Attach(&uart);
  const std::string sent = kDoorOutput + AllByteValues();
  SendAll(*line, sent);
  EXPECT_EQ(ReadFor(pty.master, sent.size()), sent);
}

// Output reaches the caller whole and in order whether the task halts after it
// (the usual case: the halt has it written at once), computes on without
// halting (written after a short gathering), or sends more than a chunk.
TEST(HostLinePty, OutputArrivesWithAndWithoutTheTaskHalting) {
  AttachedPty a;
  ASSERT_TRUE(a.line);
  // More than a chunk, and two bursts still fit the line's ring together: the
  // I/O thread may count the first as written only after the caller read it.
  std::string burst;
  for (int i = 0; i < 30000; ++i) burst += static_cast<char>('a' + i % 26);
  const struct {
    std::string bytes;
    bool halt;
  } rows[] = {{"k", false}, {"echo", true}, {burst, false}, {burst, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.bytes.size() << (row.halt ? " halted" : ""));
    SendAsTheUart(*a.line, row.bytes);
    if (row.halt) a.line->TaskHalting();
    EXPECT_EQ(ReadFor(a.pty.master, row.bytes.size()), row.bytes);
  }
}

// After a key the I/O thread waits for the task's answer; the answer, a key
// with no answer, and a key whose answer never ends in a halt all leave the
// line reading and writing: each round's key arrives and its answer follows.
TEST(HostLinePty, EachKeysAnswerReachesTheCallerAndTheNextKeyIsRead) {
  AttachedPty a;
  ASSERT_TRUE(a.line);
  std::string keys;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const std::string key(1, static_cast<char>('a' + round));
    WriteAll(a.pty.master, key);
    keys += key;
    ASSERT_TRUE(a.uart.WaitForBytes(keys.size()));
    EXPECT_EQ(a.uart.Received(), keys);
    const std::string answer = round % 3 == 1 ? "" : std::string(1, static_cast<char>('A' + round));
    SendAsTheUart(*a.line, answer);
    if (round % 3 != 2) a.line->TaskHalting();
    if (!answer.empty()) {
      EXPECT_EQ(ReadFor(a.pty.master, 1), answer);
    }
  }
}

// The caller reads the start of a listing, types a blank and reads on, while
// sendSome sends digits (counting them in sent) until the blank reaches the
// UART: the key arrives while the output streams, and every byte sent arrives
// in order.
void ExpectAKeyMidListingArrivesWhileItStreams(AttachedPty& a,
                                               const std::function<void(size_t& sent)>& sendSome) {
  std::atomic<bool> keySeen{false};
  std::string got;
  std::thread caller([&] {
    got = ReadFor(a.pty.master, 1000);
    WriteAll(a.pty.master, " ");
    while (!keySeen) {
      pollfd in = {a.pty.master, POLLIN, 0};
      if (poll(&in, 1, 1000) <= 0) break;
      char chunk[4096];
      const ssize_t n = read(a.pty.master, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
  });
  size_t sent = 0;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (a.uart.Received().empty() && std::chrono::steady_clock::now() < deadline) sendSome(sent);
  keySeen = true;
  caller.join();
  EXPECT_EQ(a.uart.Received(), " ");
  EXPECT_GT(sent, 1000u);
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i], static_cast<char>('0' + i % 10)) << "byte " << i;
}

// A listing goes on while the caller types: the key (the blank that stops it)
// reaches the UART while the output is still coming, not after it.
TEST(HostLinePty, AKeyTypedDuringALongOutputArrivesWhileItStreams) {
  AttachedPty a;
  ASSERT_TRUE(a.line);
  ExpectAKeyMidListingArrivesWhileItStreams(a, [&](size_t& sent) {
    InterruptsOff off;
    if (a.line->Send(static_cast<uint8_t>('0' + sent % 10))) ++sent;
  });
}

// The task's wait as the platform's is: the halt (lent the line when it may
// be), a poll of the machine's wake and the lent descriptor, then the line told
// what the poll saw. True when the descriptor was lent to this wait.
bool TaskWait(SerialLine& line, int timeoutMs) {
  pollfd fds[2] = {{MachineWakeFd(), POLLIN, 0}, {-1, 0, 0}};
  const bool lent = line.TaskWaits(fds[1]);
  poll(fds, lent ? 2 : 1, timeoutMs);
  if (fds[0].revents) ClearMachineWake();
  line.TaskWoke(lent ? fds[1].revents : 0);
  return lent;
}

// Waits as the task does at a prompt until the line is lent to its wait: the
// I/O thread steps aside and wakes the wait it was not yet part of.
bool WaitUntilLent(SerialLine& line) {
  for (int i = 0; i < 100; ++i) {
    if (TaskWait(line, 0)) return true;
    pollfd wake = {MachineWakeFd(), POLLIN, 0};
    poll(&wake, 1, 1000);
  }
  return false;
}

// At a prompt the task's own wait reads the keys and its next wait writes the
// answer: each key reaches the UART on the task's thread, in order, and each
// answer reaches the caller, also one sent after a pause; on a pty and on a
// socket (written with sendmsg).
void KeysAndAnswersInOrder(SerialLine& line, RecordingUart& uart, int caller) {
  ASSERT_TRUE(WaitUntilLent(line));
  std::string keys;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const std::string key = round == 5 ? std::string("\r\xFF", 2) : std::string(1, 'a' + round);
    if (round == 6) std::this_thread::sleep_for(60ms);  // the caller pauses
    WriteAll(caller, key);
    keys += key;
    for (int wait = 0; wait < 100 && uart.Received().size() < keys.size(); ++wait)
      ASSERT_TRUE(TaskWait(line, 1000));
    EXPECT_EQ(uart.Received(), keys);
    EXPECT_EQ(uart.ReceivedOn(), std::this_thread::get_id());
    const std::string answer = "<" + key + ">";
    SendAsTheUart(line, answer);
    EXPECT_TRUE(TaskWait(line, 0)) << "still lent after a key and its answer";
    EXPECT_EQ(ReadFor(caller, answer.size()), answer);
  }
}

TEST(HostLinePtyLent, TheTaskReadsEachKeyAndWritesItsAnswerInOrder) {
  AttachedPty a;
  ASSERT_TRUE(a.line);
  KeysAndAnswersInOrder(*a.line, a.uart, a.pty.master);
}

TEST(HostLineSocketLent, TheTaskReadsEachKeyAndWritesItsAnswerInOrder) {
  SocketPair sockets;
  RecordingUart uart;
  auto line = Open(sockets.Setting());
  ASSERT_TRUE(line);
  line->Attach(&uart);
  KeysAndAnswersInOrder(*line, uart, sockets.peer());
}

// The task takes the line, then runs on without waiting: what it sends reaches
// the caller all the same, and a key typed then is read by the I/O thread.
TEST(HostLinePtyLent, OutputOfATaskThatRunsOnStillArrivesAndKeysAreRead) {
  std::string listing;
  for (int i = 0; i < 40000; ++i) listing += static_cast<char>('0' + i % 10);
  const struct {
    const char* what;
    std::string bytes;
    bool ticks;  // the tick sees the task run for two ticks
  } rows[] = {
      {"a listing: it passes a chunk", listing, false},
      {"one line, then the task computes", "Searching...", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    AttachedPty a;
    ASSERT_TRUE(a.line);
    ASSERT_TRUE(WaitUntilLent(*a.line));
    SendAsTheUart(*a.line, row.bytes);
    if (row.ticks) {
      a.line->Ticked();
      a.line->Ticked();
    }
    EXPECT_EQ(ReadFor(a.pty.master, row.bytes.size()), row.bytes);
    WriteAll(a.pty.master, "k");
    EXPECT_TRUE(a.uart.WaitForBytes(1));
    EXPECT_EQ(a.uart.Received(), "k");
  }
}

// A listing sent by a task that had the line, with the caller's key typed in
// the middle of it: the key arrives while the listing streams, and every byte
// of the listing arrives in order.
TEST(HostLinePtyLent, AKeyTypedMidListingArrivesWhileItStreams) {
  AttachedPty a;
  ASSERT_TRUE(a.line);
  ASSERT_TRUE(WaitUntilLent(*a.line));
  ExpectAKeyMidListingArrivesWhileItStreams(a, [&](size_t& sent) {
    {
      InterruptsOff off;
      for (int i = 0; i < 100; ++i)
        if (a.line->Send(static_cast<uint8_t>('0' + sent % 10))) ++sent;
    }
    if (sent % 4000 < 100) TaskWait(*a.line, 0);  // the listing waits for room now and then
  });
}

// The caller hangs up while the task's wait has the line: the wait sees it,
// carrier drops, and the line is not lent again.
TEST(HostLinePtyLent, AHangupSeenByTheTasksWaitDropsCarrier) {
  AttachedPty a;
  ASSERT_TRUE(a.line);
  ASSERT_TRUE(WaitUntilLent(*a.line));
  a.pty.CloseMaster();
  EXPECT_TRUE(TaskWait(*a.line, 1000));
  EXPECT_TRUE(a.uart.WaitForCarrierLoss());
  EXPECT_FALSE(TaskWait(*a.line, 0));
}

TEST(HostLinePty, ClosingTheCallerSideDropsCarrierForGood) {
  PtyPair pty;
  RecordingUart uart;
  auto line = Open(pty.slavePath);
  ASSERT_TRUE(line);
  line->Attach(&uart);
  EXPECT_EQ(line->ModemInputs(), kMsrLineUp);
  pty.CloseMaster();
  ASSERT_TRUE(uart.WaitForCarrierLoss());
  EXPECT_EQ(line->ModemInputs() & (MsrCarrier | MsrDsr | MsrCts), 0);
  EXPECT_EQ(uart.Modem().size(), 1u);  // reported once
  // Output to a line that is gone neither blocks nor is refused for ever.
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(line->Send('x'));
}

TEST(HostLinePty, ConfigureAndModemOutputsLeaveTheBytesAlone) {
  struct Setting {
    uint16_t divisor;
    uint8_t lineControl;
    uint8_t mcr;
  };
  const Setting settings[] = {
      {1, 0x03, 0x0B},     // 115200 8N1, DTR RTS OUT2
      {3, 0x1A, 0x00},     // 38400 7E1, everything off
      {1047, 0x0F, 0x01},  // 110 8N2
      {0, 0x3B, 0x0B},     // no divisor, space parity
  };
  PtyPair pty;
  RecordingUart uart;
  auto line = Open(pty.slavePath);
  ASSERT_TRUE(line);
  line->Attach(&uart);
  for (const Setting& s : settings) {
    line->Configure(s.divisor, s.lineControl);
    line->SetModemOutputs(s.mcr);
  }
  EXPECT_EQ(line->ModemInputs(), kMsrLineUp);
  SendAll(*line, AllByteValues());
  EXPECT_EQ(ReadFor(pty.master, 256), AllByteValues());
  WriteAll(pty.master, AllByteValues());
  ASSERT_TRUE(uart.WaitForBytes(256));
  EXPECT_EQ(uart.Received(), AllByteValues());
}

TEST(HostLineSocket, CarriesBytesBothWaysUntilEndOfFile) {
  SocketPair sockets;
  const int lineFd = sockets.fds[0];
  RecordingUart uart;
  auto line = Open(sockets.Setting());
  ASSERT_TRUE(line);
  line->Attach(&uart);
  WriteAll(sockets.peer(), kDoorOutput);
  ASSERT_TRUE(uart.WaitForBytes(kDoorOutput.size()));
  EXPECT_EQ(uart.Received(), kDoorOutput);
  SendAll(*line, kDoorOutput);
  EXPECT_EQ(ReadFor(sockets.peer(), kDoorOutput.size()), kDoorOutput);
  EXPECT_EQ(line->ModemInputs(), kMsrLineUp);

  shutdown(sockets.peer(), SHUT_WR);
  ASSERT_TRUE(uart.WaitForCarrierLoss());
  EXPECT_EQ(line->ModemInputs() & MsrCarrier, 0);
  line.reset();
  EXPECT_EQ(fcntl(lineFd, F_GETFD), -1) << "the handed-over descriptor is closed with the line";
}

TEST(HostLineSocket, FullOutputRefusesUntilThePeerReads) {
  SocketPair sockets;
  const int small = 4096;
  setsockopt(sockets.fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(sockets.peer(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  RecordingUart uart;
  auto line = Open(sockets.Setting());
  ASSERT_TRUE(line);
  line->Attach(&uart);

  const std::string accepted = FillUntilStalled(*line);
  ASSERT_FALSE(line->Send('z')) << "a peer that does not read must fill the line";
  EXPECT_EQ(uart.Modem().size(), 0u) << "a slow peer is not a lost carrier";
  const int readyBefore = uart.ReadyCount();

  EXPECT_EQ(ReadFor(sockets.peer(), accepted.size()), accepted);
  ASSERT_TRUE(uart.WaitForReadyAfter(readyBefore));
  EXPECT_TRUE(line->Send('z'));
}

size_t SendRun(SerialLine& line, const std::string& bytes) {
  return line.SendRun(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A run from the UART meets the filters as its bytes one by one would, also
// across the line's parts of a run.
TEST(HostLineSocket, ARunIsFilteredAsItsBytesOneByOne) {
  struct Row {
    const char* name;
    std::string setting;
    std::string run;
    std::string carried;
  };
  const std::string many(1000, 'r');
  const Row rows[] = {
      {"UTF-8", ",raw,utf8", "\xDC\xDB\x1B[2J\xFF", "\xE2\x96\x84\xE2\x96\x88\x1B[2J\xC2\xA0"},
      {"telnet: 0xFF doubled", ",telnet", "a\xFF" "b", "a\xFF\xFF" "b"},
      {"longer than a part", ",telnet", many + "\xFF", many + "\xFF\xFF"},
  };
  for (const Row& row : rows) {
    SocketPair sockets;
    RecordingUart uart;
    auto line = Open(sockets.Setting(row.setting));
    ASSERT_TRUE(line);
    line->Attach(&uart);
    if (row.setting == ",telnet") ReadFor(sockets.peer(), 6);  // the offer
    EXPECT_EQ(SendRun(*line, row.run), row.run.size()) << row.name;
    EXPECT_EQ(ReadFor(sockets.peer(), row.carried.size()), row.carried) << row.name;
  }
}

// A run that does not fit is taken up to its first byte that does not; that
// byte is refused as a byte alone is (the UART hears when there is room), and
// nothing of it or after it reaches the peer. Before Attach no I/O thread
// drains the line, so its room is the ring's own.
TEST(HostLineSocket, ARunThatFillsTheLineIsTakenUpToTheFirstRefusedByte) {
  SocketPair sockets;
  RecordingUart uart;
  auto line = Open(sockets.Setting(",raw"));
  ASSERT_TRUE(line);
  auto pattern = [](size_t from, size_t size) {
    std::string bytes;
    for (size_t i = from; i < from + size; ++i) bytes += static_cast<char>('a' + i % 26);
    return bytes;
  };
  const size_t ring = 65536;
  std::string accepted = pattern(0, ring - 100);
  ASSERT_EQ(SendRun(*line, accepted), accepted.size());
  EXPECT_EQ(SendRun(*line, pattern(accepted.size(), 1000)), 100u);
  accepted += pattern(accepted.size(), 100);
  EXPECT_EQ(SendRun(*line, pattern(accepted.size(), 2)), 0u);

  const int readyBefore = uart.ReadyCount();
  line->Attach(&uart);
  EXPECT_EQ(ReadFor(sockets.peer(), accepted.size()), accepted);
  ASSERT_TRUE(uart.WaitForReadyAfter(readyBefore));
  const std::string rest = pattern(accepted.size(), 10);
  EXPECT_EQ(SendRun(*line, rest), rest.size());
  EXPECT_EQ(ReadFor(sockets.peer(), rest.size()), rest);
}

TEST(HostLineSocket, ClosingTheLineStillDeliversWhatWasAccepted) {
  SocketPair sockets;
  RecordingUart uart;
  auto line = Open(sockets.Setting());
  ASSERT_TRUE(line);
  line->Attach(&uart);
  // The caller reads until the line's end closes the socket.
  std::string got;
  std::thread caller([&] {
    char chunk[4096];
    ssize_t n;
    while ((n = read(sockets.peer(), chunk, sizeof chunk)) > 0) got.append(chunk, n);
  });
  const std::string goodbye(3000, 'g');
  SendAll(*line, goodbye);
  line.reset();
  caller.join();
  EXPECT_EQ(got.size(), goodbye.size());
  EXPECT_TRUE(got == goodbye);
}

TEST(HostLineSocket, ClosingDoesNotHangOnAPeerThatStoppedReading) {
  SocketPair sockets;
  RecordingUart uart;
  auto line = Open(sockets.Setting());
  ASSERT_TRUE(line);
  line->Attach(&uart);
  FillUntilStalled(*line);
  const auto start = std::chrono::steady_clock::now();
  line.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// A socket is a telnet session unless the setting says raw: the door opens the
// negotiation, answers the peer's, keeps commands out of the keys and doubles
// 0xFF; UTF-8 on top carries CP437 as its glyphs both ways.
TEST(HostLineSocket, TelnetByDefaultNegotiatesAndFiltersBothWays) {
  SocketPair sockets;
  RecordingUart uart;
  auto line = Open(sockets.Setting(",utf8"));
  ASSERT_TRUE(line);
  line->Attach(&uart);
  const std::string offer = "\xFF\xFB\x01\xFF\xFB\x03";  // WILL ECHO, WILL SGA
  EXPECT_EQ(ReadFor(sockets.peer(), offer.size()), offer);

  // The peer: DO ECHO, DO SGA (answers to the offer), WILL NAWS with its size,
  // WILL TTYPE, then keys with an IAC IAC (no glyph of CP437 for U+00FF alone: ÿ
  // is 98h) and a UTF-8 block.
  using namespace std::string_literals;
  const std::string peer =
      "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"
      "\xFF\xFB\x18" "7\r\x00" "\xE2\x96\x88" "\xC3\xBF"s;
  WriteAll(sockets.peer(), peer);
  const std::string keys = "7\r" + std::string(1, '\0') + "\xDB\x98";
  ASSERT_TRUE(uart.WaitForBytes(keys.size()));
  EXPECT_EQ(uart.Received(), keys);
  const std::string answers = "\xFF\xFE\x1F\xFF\xFE\x18";  // DONT NAWS, DONT TTYPE
  EXPECT_EQ(ReadFor(sockets.peer(), answers.size()), answers);

  SendAll(*line, "\xDC\xDB\x1B[2J\xFF");
  const std::string shown = "\xE2\x96\x84\xE2\x96\x88\x1B[2J\xC2\xA0";
  EXPECT_EQ(ReadFor(sockets.peer(), shown.size()), shown);
}

TEST(HostLineSocket, TelnetWithoutUtf8DoublesIacAndOnAPtyOffersNothing) {
  SocketPair sockets;
  RecordingUart uart;
  auto line = Open(sockets.Setting(",telnet"));
  ASSERT_TRUE(line);
  line->Attach(&uart);
  ReadFor(sockets.peer(), 6);  // the offer
  SendAll(*line, "a\xFF" "b");
  EXPECT_EQ(ReadFor(sockets.peer(), 4), "a\xFF\xFF" "b");
  WriteAll(sockets.peer(), "\xFF\xFF\xFF");  // one 0xFF, then a command cut off
  ASSERT_TRUE(uart.WaitForBytes(1));
  WriteAll(sockets.peer(), "\xF1x");  // the cut NOP ends; x is a key
  ASSERT_TRUE(uart.WaitForBytes(2));
  EXPECT_EQ(uart.Received(), "\xFFx");

  // On a pty (a BBS's own session) telnet is only asked for: no offer, but the
  // peer's request is still answered.
  PtyPair pty;
  RecordingUart ptyUart;
  auto onPty = Open(pty.slavePath + ",telnet");
  ASSERT_TRUE(onPty);
  onPty->Attach(&ptyUart);
  WriteAll(pty.master, "\xFF\xFD\x05k");  // DO STATUS
  ASSERT_TRUE(ptyUart.WaitForBytes(1));
  EXPECT_EQ(ptyUart.Received(), "k");
  EXPECT_EQ(ReadFor(pty.master, 3), "\xFF\xFC\x05");  // WONT STATUS, and nothing before it
}

TEST(HostLineSettings, RefusedWithAReason) {
  std::string dirTemplate = (std::filesystem::temp_directory_path() / "hostlineXXXXXX").string();
  const char* dir = mkdtemp(dirTemplate.data());
  ASSERT_TRUE(dir);
  const std::string plainFile = std::string(dir) + "/notes.txt";
  FILE* f = fopen(plainFile.c_str(), "w");
  ASSERT_TRUE(f);
  fclose(f);
  const std::string missing = std::string(dir) + "/ttyS9";

  struct Case {
    std::string setting;
    std::string error;
  };
  const Case cases[] = {
      {"", "no line named"},
      {missing, "cannot open " + missing + ": No such file or directory"},
      {plainFile, "cannot open " + plainFile + ": not a serial device or terminal"},
      {"fd:", "cannot use fd:: not a descriptor number"},
      {"fd:abc", "cannot use fd:abc: not a descriptor number"},
      {"fd:-1", "cannot use fd:-1: not a descriptor number"},
      {"fd:7x", "cannot use fd:7x: not a descriptor number"},
      {"fd:99999999999", "cannot use fd:99999999999: not a descriptor number"},
      {"fd:999999", "cannot use fd:999999: Bad file descriptor"},
      {"fd:3,telnet,ascii", "unknown line setting \"ascii\" (telnet, raw, utf8 or auto)"},
      {"stdio,", "unknown line setting \"\" (telnet, raw, utf8 or auto)"},
      {"fd:3,telnet,raw", "telnet and raw exclude each other"},
      {"listen:127.0.0.1:http", "cannot listen on 127.0.0.1:http: not HOST:PORT"},
      {"listen:127.0.0.1:0", "cannot listen on 127.0.0.1:0: not HOST:PORT"},
      {"listen:", "cannot listen on : not HOST:PORT"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(OpenHostLine(c.setting, error)) << c.setting;
    EXPECT_EQ(error, c.error) << c.setting;
  }
  unlink(plainFile.c_str());
  rmdir(dir);
}

TEST(HostLineSettings, DescriptorNumberIsPlainDigits) {
  struct Case {
    std::string setting;
    bool ok;
    int fd;
  };
  const Case cases[] = {
      {"fd:0", true, 0},
      {"fd:3", true, 3},
      {"fd:007", true, 7},
      {"fd:2147483647", true, 2147483647},
      {"fd:", false, 0},
      {"fd:+3", false, 0},
      {"fd:-3", false, 0},
      {"fd: 3", false, 0},
      {"fd:\t3", false, 0},
      {"fd:3 ", false, 0},
      {"fd:3x", false, 0},
      {"fd:0x3", false, 0},
      {"fd:2147483648", false, 0},
      {"fd:99999999999999999999", false, 0},
      {"", false, 0},
      {"3", false, 0},
      {"FD:3", false, 0},
      {"stdio", false, 0},
  };
  for (const Case& c : cases) {
    int fd = -42;
    EXPECT_EQ(ParseLineDescriptor(c.setting, fd), c.ok) << '"' << c.setting << '"';
    EXPECT_EQ(fd, c.ok ? c.fd : -42) << '"' << c.setting << '"' << " (untouched when refused)";
  }
}

// Runs body with fd 0 and 1 replaced by in and out; the real ones come back
// before any check can print.
template <typename Body>
void WithStdio(int in, int out, Body body) {
  fflush(stdout);
  const int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  body();
  dup2(savedIn, STDIN_FILENO);
  dup2(savedOut, STDOUT_FILENO);
  close(savedIn);
  close(savedOut);
}

TEST(HostLineStdio, PipesCarryBytesAndAreGivenBackAsTheyWere) {
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(pipe(toDoor), 0);
  ASSERT_EQ(pipe(fromDoor), 0);
  bool opened = false, arrived = false, dropped = false, stillOpen = false;
  int inFlags = -1, outFlags = -1;
  std::string left, error;
  WithStdio(toDoor[0], fromDoor[1], [&] {
    RecordingUart uart;
    auto line = OpenHostLine("stdio", error);
    opened = line != nullptr;
    if (!opened) return;
    line->Attach(&uart);
    WriteAll(toDoor[1], "hi\r");
    arrived = uart.WaitForBytes(3) && uart.Received() == "hi\r";
    for (char c : kDoorOutput) line->Send(static_cast<uint8_t>(c));
    left = ReadFor(fromDoor[0], kDoorOutput.size());
    close(toDoor[1]);
    dropped = uart.WaitForCarrierLoss();
    line.reset();
    stillOpen = fcntl(STDIN_FILENO, F_GETFD) >= 0 && fcntl(STDOUT_FILENO, F_GETFD) >= 0;
    inFlags = fcntl(STDIN_FILENO, F_GETFL);
    outFlags = fcntl(STDOUT_FILENO, F_GETFL);
  });
  close(toDoor[0]);
  close(fromDoor[0]);
  close(fromDoor[1]);
  ASSERT_TRUE(opened) << error;
  EXPECT_TRUE(arrived);
  EXPECT_EQ(left, kDoorOutput);
  EXPECT_TRUE(dropped) << "end of standard input is a lost carrier";
  EXPECT_TRUE(stillOpen) << "fd 0 and 1 are not the line's to close";
  EXPECT_EQ(inFlags & O_NONBLOCK, 0);
  EXPECT_EQ(outFlags & O_NONBLOCK, 0);
}

TEST(HostLineStdio, TerminalIsRawWhileOpenAndRestoredAfter) {
  PtyPair pty;
  const int slave = open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{}, during{}, after{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  bool opened = false;
  std::string error;
  WithStdio(slave, slave, [&] {
    auto line = OpenHostLine("stdio", error);
    opened = line != nullptr;
    tcgetattr(STDIN_FILENO, &during);
  });
  tcgetattr(slave, &after);
  close(slave);
  ASSERT_TRUE(opened) << error;
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(during.c_oflag & OPOST);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// The program ends with _exit and never destroys its lines: the release at the
// end must put the terminal back and have the accepted output out by itself.
TEST(HostLineStdio, ReleaseAtExitRestoresTheTerminalOfALiveLine) {
  PtyPair pty;
  const int slave = open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{}, released{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  const int flagsBefore = fcntl(slave, F_GETFL);
  bool opened = false;
  int flagsReleased = -1;
  std::string error;
  std::unique_ptr<SerialLine> line;
  RecordingUart uart;
  WithStdio(slave, slave, [&] {
    line = OpenHostLine("stdio", error);
    opened = line != nullptr;
    if (!opened) return;
    line->Attach(&uart);
    for (char c : kDoorOutput) line->Send(static_cast<uint8_t>(c));
    line->ReleaseAtExit();
    tcgetattr(STDIN_FILENO, &released);
    flagsReleased = fcntl(STDOUT_FILENO, F_GETFL);
  });
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(released.c_lflag, before.c_lflag);
  EXPECT_EQ(released.c_oflag, before.c_oflag);
  EXPECT_EQ(flagsReleased, flagsBefore);
  EXPECT_EQ(ReadFor(pty.master, kDoorOutput.size()), kDoorOutput);
  line.reset();
  close(slave);
}

// A serial device's line on a pty (which keeps the speed it is given, though it
// has no modem lines and keeps 8 bits): each change the UART makes reaches the
// descriptor before the bytes sent after it, and the release at exit puts back
// the settings the line found.
TEST(HostLineDevice, SettingsReachTheDescriptorBeforeTheBytesSentAfterThem) {
  PtyPair pty;
  const int slave = open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(slave, 0);
  termios found{};
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  HostLineEnds ends;
  ends.kind = HostLineKind::Device;
  ends.readFd = ends.writeFd = slave;
  ends.inputs = kMsrLineUp;
  ASSERT_TRUE(TakeOverDescriptor(slave, ends.saved[0]));
  ends.savedCount = 1;
  const struct {
    uint16_t divisor;
    uint8_t lineControl;
    speed_t speed;
  } rows[] = {
      {12, 0x03, B9600},    // 9600 8N1
      {48, 0x1A, B2400},    // 2400 7E1
      {1, 0x07, B115200},   // 115200 8N2
  };
  RecordingUart uart;
  {
    HostLine line(ends, eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    line.Attach(&uart);
    for (const auto& row : rows) {
      SCOPED_TRACE(row.divisor);
      line.Configure(row.divisor, row.lineControl);
      line.SetModemOutputs(McrDtr | McrRts);  // a pty has none: nothing changes
      SendAll(line, "x");
      line.TaskHalting();
      ASSERT_EQ(ReadFor(pty.master, 1), "x");
      termios now{};
      ASSERT_EQ(tcgetattr(slave, &now), 0);
      EXPECT_EQ(cfgetospeed(&now), row.speed);
    }
    line.ReleaseAtExit();
    termios released{};
    ASSERT_EQ(tcgetattr(slave, &released), 0);
    EXPECT_EQ(cfgetospeed(&released), cfgetospeed(&found));
    EXPECT_EQ(released.c_cflag, found.c_cflag);
    EXPECT_EQ(released.c_lflag, found.c_lflag);
  }
  close(slave);
}

TEST(HostLineDevice, DivisorGivesTheNearestStandardSpeed) {
  struct Case {
    uint16_t divisor;
    long bitsPerSecond;
    speed_t speed;
  };
  const Case cases[] = {
      {1, 115200, B115200}, {2, 57600, B57600}, {3, 38400, B38400}, {6, 19200, B19200},
      {12, 9600, B9600},    {48, 2400, B2400},  {57, 1800, B1800},  // 2021 bit/s
      {859, 134, B134},     {1047, 110, B110},  {2304, 50, B50},    {65535, 50, B50},
  };
  for (const Case& c : cases) {
    speed_t speed = B0;
    long bitsPerSecond = 0;
    ASSERT_TRUE(SpeedForDivisor(c.divisor, speed, bitsPerSecond)) << c.divisor;
    EXPECT_EQ(bitsPerSecond, c.bitsPerSecond) << c.divisor;
    EXPECT_EQ(speed, c.speed) << c.divisor;
  }
  speed_t speed = B0;
  long bitsPerSecond = 0;
  EXPECT_FALSE(SpeedForDivisor(0, speed, bitsPerSecond));
}

TEST(HostLineDevice, LineControlGivesTheFraming) {
  struct Case {
    uint8_t lineControl;
    tcflag_t flags;  // of CSIZE CSTOPB PARENB PARODD CMSPAR
  };
  const Case cases[] = {
      {0x03, CS8},                             // 8N1
      {0x1A, CS7 | PARENB},                    // 7E1
      {0x0A, CS7 | PARENB | PARODD},           // 7O1
      {0x2B, CS8 | PARENB | CMSPAR | PARODD},  // 8M1
      {0x3B, CS8 | PARENB | CMSPAR},           // 8S1
      {0x07, CS8 | CSTOPB},                    // 8N2
      {0x00, CS5},
      {0x83, CS8},  // the divisor latch bit is not framing
  };
  const tcflag_t framing = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
  for (const Case& c : cases) {
    termios settings{};
    settings.c_cflag = CS6 | CSTOPB | PARODD | CREAD | HUPCL;  // stale framing to replace
    ApplyLineControl(c.lineControl, settings);
    EXPECT_EQ(settings.c_cflag & framing, c.flags) << int(c.lineControl);
    EXPECT_EQ(settings.c_cflag & ~framing, tcflag_t(CREAD | HUPCL)) << int(c.lineControl);
  }
}

TEST(HostLineDevice, ModemBitsBecomeStatusBits) {
  EXPECT_EQ(MsrFromModemBits(0), 0);
  EXPECT_EQ(MsrFromModemBits(TIOCM_CAR), MsrCarrier);
  EXPECT_EQ(MsrFromModemBits(TIOCM_CAR | TIOCM_DSR | TIOCM_CTS | TIOCM_RNG), 0xF0);
  EXPECT_EQ(MsrFromModemBits(TIOCM_DTR | TIOCM_RTS), 0) << "outputs are not inputs";
}

}  // namespace
