// A file sent by a transfer program over the caller's line: the relay both
// ways byte for byte, the program's end as the outcome, its error output in
// the log, and every end of the run on the way (a lost carrier, a sysop key,
// the time limit, the keyboard time-out) stopping the program first. The last
// test sends with the real sz to the real rz over a pty.
#include "door/terminal/send_file_with_program.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "door/dos/child_program.h"
#include "door/line/line_setting.h"
#include "door/line/serial_platform.h"
#include "door/machine/com_ports.h"
#include "door/terminal/keyboard_timeout.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/run_end.h"

namespace {

// Every byte value, and runs of 0xFF (telnet's IAC) and of ZMODEM's own
// escapes (CAN, XON, XOFF, CR after @), over about 200 kB.
std::string TransferBytes(size_t size) {
  std::string bytes;
  uint32_t seed = 12345;
  while (bytes.size() < size) {
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += std::string(300, '\xFF');
    bytes += "@\r@\r\x18\x18\x18\x18\x18\x11\x13\x91\x93\r\n\r";
    bytes += std::string(1, '\0');
    for (int i = 0; i < 700; ++i) {
      seed = seed * 1103515245 + 12345;
      bytes += static_cast<char>(seed >> 24);
    }
  }
  bytes.resize(size);
  return bytes;
}

// A process that runs no more: gone, or a zombie its parent has not reaped.
bool Runs(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  const std::string stat = ReadTestFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

// The pid a test program wrote into a file, once it has.
pid_t WaitForPidFile(const std::string& name) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = ReadTestFile(name);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// The caller's telnet client with rz behind it, as an RFC 854 client is: until
// the door sends binary it takes a CR's NUL out, and until it may send binary
// itself it sends a CR as CR NUL; it agrees to binary both ways when asked,
// and doubles 0xFF. Runs until rz ends; rz's status.
int TelnetClientWithRz(int socket, const std::string& folder) {
  ChildProgram rz;
  if (!rz.Start("sh", {"sh", "-c", "cd " + folder + " && exec rz -q"}, ChildProgram::Pipe(),
                ChildProgram::Pipe(), ChildProgram::Null(), true))
    return -1;
  bool doorBinary = false, ourBinary = false, afterCr = false;
  enum { Data, Command, Option } state = Data;
  uint8_t command = 0;
  std::string toRz, toDoor;
  bool rzOutputEnded = false;
  while (!rzOutputEnded || !toDoor.empty()) {
    pollfd fds[3] = {{socket, static_cast<short>(POLLIN | (toDoor.empty() ? 0 : POLLOUT)), 0},
                     {rz.Output(), static_cast<short>(rzOutputEnded ? 0 : POLLIN), 0},
                     {rz.Input(), static_cast<short>(toRz.empty() ? 0 : POLLOUT), 0}};
    if (poll(fds, rz.Input() >= 0 ? 3 : 2, 20000) <= 0) break;
    char chunk[4096];
    if (fds[0].revents & POLLIN) {
      const ssize_t got = read(socket, chunk, sizeof chunk);
      if (got <= 0) break;
      for (ssize_t i = 0; i < got; ++i) {
        const uint8_t byte = static_cast<uint8_t>(chunk[i]);
        if (state == Command) {
          if (byte == 255) toRz += '\xFF';  // a doubled 0xFF is one data byte
          state = byte >= 251 && byte != 255 ? Option : Data;
          command = byte;
          continue;
        }
        if (state == Option) {
          state = Data;
          if (byte == 0 && command == 251 && !doorBinary) {  // WILL BINARY
            doorBinary = true;
            toDoor += "\xFF\xFD" + std::string(1, '\0');
          } else if (byte == 0 && command == 253 && !ourBinary) {  // DO BINARY
            ourBinary = true;
            toDoor += "\xFF\xFB" + std::string(1, '\0');
          } else if (byte == 0 && command == 252) {
            doorBinary = false;
          } else if (byte == 0 && command == 254) {
            ourBinary = false;
          }
          continue;
        }
        if (byte == 255) {
          state = Command;
          continue;
        }
        const bool dropped = !doorBinary && afterCr && byte == 0;
        afterCr = byte == '\r';
        if (!dropped) toRz += static_cast<char>(byte);
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t got = read(rz.Output(), chunk, sizeof chunk);
      if (got <= 0) {
        rzOutputEnded = true;
      } else {
        for (ssize_t i = 0; i < got; ++i) {
          toDoor += chunk[i];
          if (chunk[i] == '\xFF') toDoor += '\xFF';
          if (chunk[i] == '\r' && !ourBinary) toDoor += '\0';
        }
      }
    }
    if (!toRz.empty() && rz.Input() >= 0) {
      PipeSignalHeld held;
      const ssize_t put = write(rz.Input(), toRz.data(), toRz.size());
      if (put > 0) toRz.erase(0, static_cast<size_t>(put));
      if (put < 0 && errno != EAGAIN) rz.CloseInput();
    }
    if (!toDoor.empty()) {
      const ssize_t put = send(socket, toDoor.data(), toDoor.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (put > 0) toDoor.erase(0, static_cast<size_t>(put));
    }
  }
  return rz.Wait();
}

// The run's exit as the run layer installs one: when it runs, is the transfer
// program still running?
std::atomic<pid_t> watchedPid{-1};
std::atomic<int> exitsRun{0};
std::atomic<bool> programRanAtExit{false};
void RecordingExit() {
  ++exitsRun;
  programRanAtExit = Runs(watchedPid.load());
}

class SendFileTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // A real clock: the program runs in real time beside the door.
    ClockSet("12:00:00");
    exitsRun = 0;
    programRanAtExit = false;
    watchedPid = -1;
  }
  void TearDown() override {
    if (watcher_.joinable()) watcher_.join();
    KitTest::TearDown();
  }
  // A program that writes its pid to PID and then sleeps.
  static std::vector<std::string> Sleeper() {
    return {"sh", "-c", "echo $$ > PID; exec sleep 1000"};
  }
  // Once the program has started: its pid watched, then what the test does.
  void WhenStarted(std::function<void()> act) {
    watcher_ = std::thread([act] {
      watchedPid = WaitForPidFile("PID");
      act();
    });
  }
  // The run ended through its exit, the program stopped before the exit ran.
  void ExpectEndedThroughTheExitWithTheProgramGone(int code) {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(exitsRun.load(), 1);
    EXPECT_FALSE(programRanAtExit.load());
    EXPECT_GT(watchedPid.load(), 0);
    EXPECT_FALSE(Runs(watchedPid.load()));
    EXPECT_EQ(InstalledRunEndHandler(), &RecordingExit);
  }
  void EndsTheRunWithTheProgramGone(const std::function<void()>& arrange,
                                    const std::function<void()>& act, const std::string& shown) {
    StartRemoteRun();
    SetRunEndHandler(&RecordingExit);
    arrange();
    WhenStarted(act);
    const int code = RunUntilEnd([] { SendFileWithProgram(Sleeper(), "TAGS.TXT"); });
    ExpectEndedThroughTheExitWithTheProgramGone(code);
    EXPECT_TRUE(ScreenContains(shown)) << ScreenText();
  }
  // A host line on COM1 as a drop file hands one over.
  void OpenCallersLine(const std::string& value, bool socket) {
    const LineSetting setting = ReadLineSetting(value, "test line");
    ASSERT_EQ(setting.error, "");
    StartDropFileLine(1, setting, socket, "test line");
    ASSERT_EQ(SerialPlatformError(1), "");
    DoorInfo.BaudRate = 115200;
    DoorInfo.ComPortName = "COM1:";
    DoorInfo.ComPortNumber = 1;
    DoorInfo.DataBits = 8;
    OpenComPort();
  }
  void CloseCallersLine() {
    int16_t port = 1, status = 0;
    ComClose(port, status);
    RemoveComPort(1);
  }
  std::thread watcher_;
};

TEST_F(SendFileTest, TheCallersBytesAndTheProgramsArriveUnchangedBothWays) {
  StartRemoteRun();
  std::string typed;
  for (int i = 0; i < 256; ++i) typed += static_cast<char>(i);
  typed += "\r\n\r";
  typed += std::string(1, '\0');
  WriteTestFile("TAGS.TXT", TransferBytes(20000));
  line.Type(typed);
  // The caller's bytes echoed as they came, then the file.
  const std::string script = "head -c " + std::to_string(typed.size()) + "; cat \"$0\"";
  const SendFileOutcome outcome = SendFileWithProgram({"sh", "-c", script}, "TAGS.TXT");
  EXPECT_EQ(outcome.end, SendFileEnd::Sent) << outcome.reason;
  EXPECT_EQ(outcome.reason, "");
  EXPECT_EQ(CallerReceived(), typed + TransferBytes(20000));
  EXPECT_EQ(outcome.bytesFromCaller, typed.size());
  EXPECT_EQ(outcome.bytesToCaller, typed.size() + 20000);
  // The console shows the counts and nothing of the bytes.
  const std::string counts = "Sending: " + std::to_string(typed.size() + 20000) +
                             " bytes to the caller, " + std::to_string(typed.size()) +
                             " from him, ";
  EXPECT_TRUE(ScreenContains(counts)) << ScreenText();
  for (int row = 1; row <= 23; ++row)
    for (char c : ScreenRowTrimmed(row)) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << ScreenText();
}

TEST_F(SendFileTest, AProgramThatFailsOrCannotStartSaysWhyAndItsErrorsGoToTheLog) {
  StartRemoteRun();
  struct Case {
    std::vector<std::string> command;
    SendFileEnd end;
    std::string reason;
  };
  const Case cases[] = {
      {{"sh", "-c", "printf 'sz: \\033[2Jcannot \\rcould not open\\n' >&2; exit 3"},
       SendFileEnd::Incomplete, "sh ended with status 3: could not open"},
      {{"sh", "-c", "kill -9 $$"}, SendFileEnd::Incomplete, "sh ended by signal 9"},
      {{"no-such-transfer-program", "-b"}, SendFileEnd::NotStarted,
       "no-such-transfer-program: No such file or directory"},
      {{"/no/such/\x1b[2Jsz"}, SendFileEnd::NotStarted,
       "/no/such/[2Jsz: No such file or directory"},
      {{}, SendFileEnd::NotStarted, "no transfer program is set"},
  };
  for (const Case& c : cases) {
    const SendFileOutcome outcome = SendFileWithProgram(c.command, "TAGS.TXT");
    EXPECT_EQ(outcome.end, c.end) << c.reason;
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.bytesToCaller, 0u);
  }
  // The error output's line as a terminal would show it, without its controls.
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"sh: could not open"});
  EXPECT_EQ(CallerReceived(), "");
}

TEST_F(SendFileTest, ALocalCallerGetsNoTransfer) {
  StartLocalRun();
  const SendFileOutcome outcome = SendFileWithProgram({"sh", "-c", "echo $$ > PID"}, "TAGS.TXT");
  EXPECT_EQ(outcome.end, SendFileEnd::NotStarted);
  EXPECT_EQ(outcome.reason, "a local caller: a file is sent only over a caller's line");
  EXPECT_FALSE(std::filesystem::exists("PID"));
}

// Each way a run ends while the program runs: the program (a shell that
// ignores nothing) is gone before the exit runs, and the exit ends the run.
TEST_F(SendFileTest, ALostCarrierStopsTheProgramAndEndsTheRunThroughTheExit) {
  EndsTheRunWithTheProgramGone([] {}, [this] { line.SetCarrier(false); }, "Carrier Dropped...");
}

// To the task, as the program's other threads block the signal.
TEST_F(SendFileTest, AHangupSignalStopsTheProgramAndEndsTheRunThroughTheExit) {
  const pthread_t task = pthread_self();
  EndsTheRunWithTheProgramGone([] {}, [task] { pthread_kill(task, SIGHUP); },
                               "Carrier Dropped...");
}

// The key comes a second into the transfer (the program has long started by
// then, or the watcher finds no pid and the test fails).
TEST_F(SendFileTest, TheSysopsSendBackStopsTheProgramAndEndsTheRunThroughTheExit) {
  EndsTheRunWithTheProgramGone(
      [] { KeyboardPushAt(ClockAbsoluteSeconds() + 1, std::string("\0\x42", 2)); }, [] {},
      "Sysop requested you return to PCBoard.");
}

TEST_F(SendFileTest, TheTimeLimitStopsTheProgramAndEndsTheRunThroughTheExit) {
  EndsTheRunWithTheProgramGone(
      [] {
        ClockSet("12:59:59");
        DoorInfo.TimeUpMinute = 13 * 60;
      },
      [] {}, "Sorry, but your time is up!");
}

// Five minutes of door time without a byte from the caller, on a fast clock.
TEST_F(SendFileTest, TheKeyboardTimeOutStopsTheProgramAndEndsTheRunThroughTheExit) {
  EndsTheRunWithTheProgramGone([] { ClockSet("12:00:00*400"); }, [] {}, KeyboardExpiredText);
}

// A receiver answers nothing while the file streams to it: the bytes he
// takes keep him from the keyboard time-out (two seconds of sending here are
// more than thirteen minutes of door time).
TEST_F(SendFileTest, ACallerWhoTakesTheFileWithoutAWordIsNotTimedOut) {
  StartRemoteRun();
  SetRunEndHandler(&RecordingExit);
  ClockSet("12:00:00*400");
  const std::string script =
      "i=0; while [ $i -lt 20 ]; do head -c 1000 /dev/zero; sleep 0.1; i=$((i+1)); done";
  const SendFileOutcome outcome = SendFileWithProgram({"sh", "-c", script}, "TAGS.TXT");
  EXPECT_EQ(outcome.end, SendFileEnd::Sent) << outcome.reason;
  EXPECT_EQ(outcome.bytesToCaller, 20000u);
  EXPECT_EQ(exitsRun.load(), 0);
  EXPECT_FALSE(ScreenContains(KeyboardExpiredText)) << ScreenText();
}

// A caller who takes nothing: once the line and the driver are full, the
// program's pipe is not read, so the program waits on it (here it never gets
// to the end of its 50 MB) until the sysop's send-back stops it.
TEST_F(SendFileTest, AProgramWaitsOnItsPipeWhileTheCallerTakesNothing) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
  OpenCallersLine(ptsname(master), false);
  SetRunEndHandler(&RecordingExit);
  KeyboardPushAt(ClockAbsoluteSeconds() + 1, std::string("\0\x42", 2));
  const int code = RunUntilEnd([] {
    SendFileWithProgram({"sh", "-c", "echo $$ > PID; head -c 50000000 /dev/zero; echo > DONE"},
                        "TAGS.TXT");
  });
  watchedPid = WaitForPidFile("PID");
  CloseCallersLine();
  close(master);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(exitsRun.load(), 1);
  EXPECT_GT(watchedPid.load(), 0);
  EXPECT_FALSE(Runs(watchedPid.load()));
  EXPECT_FALSE(std::filesystem::exists("DONE"));
}

// sz sends to rz over a pty, the caller's line in UTF-8 (which binary must
// turn off), and over a telnet socket to a client that keeps to NVT until
// binary is agreed: the file arrives byte for byte.
class SendFileWithSzTest : public SendFileTest {
 protected:
  void SetUp() override {
    SendFileTest::SetUp();
    if (system("command -v sz >/dev/null 2>&1 && command -v rz >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "sz and rz (lrzsz) are not installed: the transfer with the real "
                      "programs is not tested";
  }
  void ExpectReceived(const SendFileOutcome& outcome, int rzStatus, const std::string& bytes) {
    EXPECT_EQ(outcome.end, SendFileEnd::Sent) << outcome.reason;
    EXPECT_EQ(ChildEndText(rzStatus), "ended with status 0");
    EXPECT_GE(outcome.bytesToCaller, bytes.size());
    EXPECT_GT(outcome.bytesFromCaller, 0u);
    EXPECT_TRUE(ReadTestFile("received/TAGS.TXT") == bytes) << "the received file differs";
  }
};

TEST_F(SendFileWithSzTest, RzReceivesTheFileOverAPtyByteForByte) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
  OpenCallersLine(std::string(ptsname(master)) + ",utf8", false);
  const std::string bytes = TransferBytes(200000);
  WriteTestFile("TAGS.TXT", bytes);
  std::filesystem::create_directory("received");
  ChildProgram rz;
  ASSERT_TRUE(rz.Start("sh", {"sh", "-c", "cd received && exec rz -q"},
                       ChildProgram::Given(master), ChildProgram::Given(master),
                       ChildProgram::Null(), false));
  const SendFileOutcome outcome = SendFileWithProgram({"sz"}, "TAGS.TXT");
  const int rzStatus = rz.Wait();
  CloseCallersLine();
  close(master);
  ExpectReceived(outcome, rzStatus, bytes);
}

TEST_F(SendFileWithSzTest, RzReceivesTheFileOverTelnetByteForByte) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  OpenCallersLine("fd:" + std::to_string(fds[0]) + ",telnet,utf8", true);
  const std::string bytes = TransferBytes(200000);
  WriteTestFile("TAGS.TXT", bytes);
  std::filesystem::create_directory("received");
  int rzStatus = -1;
  std::thread client([&] { rzStatus = TelnetClientWithRz(fds[1], "received"); });
  const SendFileOutcome outcome = SendFileWithProgram({"sz"}, "TAGS.TXT");
  client.join();
  CloseCallersLine();
  close(fds[1]);
  ExpectReceived(outcome, rzStatus, bytes);
}

}  // namespace
