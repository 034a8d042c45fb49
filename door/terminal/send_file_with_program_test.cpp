// A file sent by a transfer program over the caller's line: the relay both
// ways byte for byte, the program's end as the outcome, its error output in
// the log, and every end of the run on the way (a lost carrier, a sysop key,
// the time limit, the keyboard time-out) stopping the program first. The last
// test sends with the real sz to the real rz over a pty.
#include "door/terminal/send_file_with_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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

TEST_F(SendFileTest, AHangupSignalStopsTheProgramAndEndsTheRunThroughTheExit) {
  EndsTheRunWithTheProgramGone([] {}, [] { raise(SIGHUP); }, "Carrier Dropped...");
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

// sz sends to rz over a pty, the caller's line in UTF-8 (which binary must
// turn off): the file arrives byte for byte.
TEST_F(SendFileTest, SzSendsTheFileToRzOverAPtyByteForByte) {
  if (system("command -v sz >/dev/null 2>&1 && command -v rz >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sz and rz (lrzsz) are not installed: the transfer with the real programs "
                    "is not tested";
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
  const std::string slave = ptsname(master);
  const LineSetting setting = ReadLineSetting(slave + ",utf8", "test pty");
  ASSERT_EQ(setting.error, "");
  StartDropFileLine(1, setting, false, "test pty");
  ASSERT_EQ(SerialPlatformError(1), "");
  DoorInfo.BaudRate = 115200;
  DoorInfo.ComPortName = "COM1:";
  DoorInfo.ComPortNumber = 1;
  DoorInfo.DataBits = 8;
  OpenComPort();

  const std::string bytes = TransferBytes(200000);
  WriteTestFile("TAGS.TXT", bytes);
  std::filesystem::create_directory("received");
  ChildProgram rz;
  ASSERT_TRUE(rz.Start("sh", {"sh", "-c", "cd received && exec rz -q"},
                       ChildProgram::Given(master), ChildProgram::Given(master),
                       ChildProgram::Null(), false));
  const SendFileOutcome outcome = SendFileWithProgram({"sz"}, "TAGS.TXT");
  const int rzStatus = rz.Wait();
  int16_t port = 1, status = 0;
  ComClose(port, status);
  RemoveComPort(1);
  close(master);
  EXPECT_EQ(outcome.end, SendFileEnd::Sent) << outcome.reason;
  EXPECT_EQ(ChildEndText(rzStatus), "ended with status 0");
  EXPECT_GE(outcome.bytesToCaller, bytes.size());
  EXPECT_GT(outcome.bytesFromCaller, 0u);
  EXPECT_TRUE(ReadTestFile("received/TAGS.TXT") == bytes) << "the received file differs";
}

}  // namespace
