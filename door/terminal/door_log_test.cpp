// The door log: its line, byte for byte on a fixed clock; control bytes kept
// out; a log that cannot be written, or is another file's second name, leaving
// the run alone; the events that end a run, a termination told from a hang-up;
// and standard error spared while it may be the caller's line.
#include "door/terminal/door_log.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/test_processes.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/kit_test_fixture.h"

namespace {

class DoorLogTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(ClockSet("2026-03-14T09:00:05"));
    ClockSetManual(9 * 3600 + 5);  // frozen on that day
    DoorInfo.TimeUpMinute = 10 * 60;
  }
};

TEST_F(DoorLogTest, EachEventIsOneLineWithDateTimeAndNode) {
  DoorInfo.NodeNumber = 2;
  LogDoorEvent("Carrier lost: the run ends");
  ClockAdvance(65);
  DoorInfo.NodeNumber = 12;
  LogDoorEvent("Message not saved: MESSAGE.TXT: cannot write");
  EXPECT_EQ(ReadTestFile(DoorLogName),
            "2026-03-14 09:00:05 node 2: Carrier lost: the run ends\r\n"
            "2026-03-14 09:01:10 node 12: Message not saved: MESSAGE.TXT: cannot write\r\n");
}

// The log is found as DOS finds a name: a "quintaro.log" of an earlier run (or a
// BBS that keeps lower case) is appended to, not joined by a second file.
TEST_F(DoorLogTest, AnExistingLogOfAnyLetterCaseIsAppendedTo) {
  WriteTestFile("quintaro.log", "earlier line\r\n");
  AppendDoorLog("Time up");
  EXPECT_EQ(ReadTestFile("quintaro.log"), "earlier line\r\n2026-03-14 09:00:05 node 0: Time up\r\n");
  EXPECT_FALSE(std::filesystem::exists(DoorLogName));
}

TEST_F(DoorLogTest, ControlBytesNeverReachTheLog) {
  struct Case {
    std::string text, logged;
  };
  const Case cases[] = {
      {"two\r\nlines", "two^M^Jlines"},
      {"Could not find ( \x1b[2J\x1b]0;x\x07.SYS )!", "Could not find ( ^[[2J^[]0;x^G.SYS )!"},
      {std::string("nul\0byte", 8), "nul^@byte"},
      {"tab\tand del\x7f", "tab^Iand del^?"},
      {"CP437 \x80\x9b\xb0\xdb\xff stays", "CP437 \x80\x9b\xb0\xdb\xff stays"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(DoorLogName);
    testing::internal::CaptureStderr();
    LogDoorEvent(c.text);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadTestFile(DoorLogName), "2026-03-14 09:00:05 node 0: " + c.logged + "\r\n");
    EXPECT_EQ(reported, c.logged + "\n");  // the copy on standard error too
  }
}

// Whatever stands in the log's way, the event is given up, said on standard
// error, and the run goes on; the file is left as it was.
TEST_F(DoorLogTest, ALogThatCannotBeWrittenStopsNothing) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a folder", [] { std::filesystem::create_directory(DoorLogName); }},
      {"a FIFO nobody reads", [] { ASSERT_EQ(mkfifo(DoorLogName.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DoorLogName);
    c.make();
    testing::internal::CaptureStderr();
    LogDoorEvent("Carrier lost: the run ends");
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Could not write the door log: QUINTARO.LOG"), std::string::npos)
        << reported;
    EXPECT_EQ(ProgramEnds(), 0);
  }
  std::filesystem::remove_all(DoorLogName);
  StartLocalRun();
  KeyboardPush("ok\r");
  int limit = 0;
  ASSERT_EQ(RunUntilEnd([&] { InputLine("", 0, limit, 7); }), KitReturned);
  EXPECT_EQ(DoorInfo.InputText, "ok");
}

// A log that is a second name of another file (a hard link to the drop file,
// which the BBS reads back) takes no line: that file stays byte for byte, and
// the reason goes to standard error. A log of its own is written again.
TEST_F(DoorLogTest, ALogThatIsAHardLinkToAnotherFileIsRefused) {
  const std::string drop = "COM1:\r\n38400\r\n8\r\n1\r\n";
  WriteTestFile("DOOR.SYS", drop);
  ASSERT_EQ(link("DOOR.SYS", DoorLogName.c_str()), 0);
  testing::internal::CaptureStderr();
  LogDoorEvent("Carrier lost: the run ends");
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reported,
            "Carrier lost: the run ends\n"
            "Could not write the door log: QUINTARO.LOG: not a file of its own (2 names: a "
            "hard link to another file); not written\n");
  EXPECT_EQ(ReadTestFile("DOOR.SYS"), drop);
  EXPECT_EQ(ProgramEnds(), 0);
  ASSERT_EQ(unlink(DoorLogName.c_str()), 0);
  AppendDoorLog("Time up");
  EXPECT_EQ(ReadTestFile(DoorLogName), "2026-03-14 09:00:05 node 0: Time up\r\n");
  EXPECT_EQ(ReadTestFile("DOOR.SYS"), drop);
}

TEST_F(DoorLogTest, ALockedOrFullLogIsLeftWhole) {
  // Longer than the report of the failure, which standard error (captured in a
  // file under the same size limit) must still take.
  const std::string before =
      "2026-03-13 23:59:59 node 1: Message not saved: " + std::string(150, 'x') + "\r\n";
  WriteTestFile(DoorLogName, before);
  {
    LockHolder otherNode(DoorLogName, F_WRLCK);
    ASSERT_TRUE(otherNode.Locked());
    testing::internal::CaptureStderr();
    AppendDoorLog("Time up");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("locked by another node"),
              std::string::npos);
    EXPECT_EQ(ReadTestFile(DoorLogName), before);
  }
  {
    FileSizeLimit full(before.size() + 10);  // room for a part of the line only
    testing::internal::CaptureStderr();
    AppendDoorLog("Keyboard time-out");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
    EXPECT_EQ(ReadTestFile(DoorLogName), before);
  }
  AppendDoorLog("Time up");  // once the way is free, the log goes on
  EXPECT_EQ(ReadTestFile(DoorLogName), before + "2026-03-14 09:00:05 node 0: Time up\r\n");
}

// Standard error that is a terminal or a socket may be the caller's own line (a
// BBS that runs the door on a pty): no copy goes there while that line is open.
TEST_F(DoorLogTest, NoCopyOnAStandardErrorThatMayBeTheOpenLine) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int savedError = dup(STDERR_FILENO);
  ASSERT_GE(savedError, 0);
  ASSERT_EQ(dup2(pair[0], STDERR_FILENO), STDERR_FILENO);
  auto copied = [&] {
    char buffer[256];
    ssize_t got = recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  };
  StartRemoteRun(1);
  LogDoorEvent("Entry not tagged: QUINTAR0.TXT: cannot open");
  const std::string whileOpen = copied();
  DoorInfo.BaudRate = 1;  // as after a lost carrier: nobody is on the line
  LogDoorEvent("Carrier lost: the run ends");
  const std::string afterwards = copied();
  dup2(savedError, STDERR_FILENO);
  close(savedError);
  close(pair[0]);
  close(pair[1]);
  EXPECT_EQ(whileOpen, "");
  EXPECT_EQ(afterwards, "Carrier lost: the run ends\n");
  EXPECT_EQ(LoggedTexts(), (std::vector<std::string>{"Entry not tagged: QUINTAR0.TXT: cannot open",
                                                      "Carrier lost: the run ends"}));
}

// The faults that end a run each leave one line; an end the sysop chose leaves none.
TEST_F(DoorLogTest, TheFaultsThatEndARunAreLoggedOnce) {
  struct Case {
    const char* name;
    std::function<void(SimulatedLine&)> make;
    std::vector<std::string> logged;
  };
  const std::string carrier = "Carrier lost: the run ends";
  const Case cases[] = {
      {"carrier lost at a prompt", [](SimulatedLine& line) { line.SetCarrier(false); }, {carrier}},
      {"time up at a prompt", [](SimulatedLine&) { DoorInfo.TimeUpMinute = 9 * 60; },
       {"Time up: the caller's time ran out, the run ends"}},
      {"keyboard time-out", [](SimulatedLine&) {},
       {"Keyboard time-out: five minutes without a key, the run ends"}},
      {"the sysop's F8", [](SimulatedLine&) { KeyboardPushExtended(ScanF8); }, {}},
      // A hang-up is a lost caller; a termination is the BBS or the sysop
      // ending the door, and the first of them that came is what happened.
      {"SIGHUP", [](SimulatedLine&) { raise(SIGHUP); }, {carrier}},
      {"SIGTERM", [](SimulatedLine&) { raise(SIGTERM); },
       {"Terminated by signal 15: the run ends"}},
      {"SIGINT", [](SimulatedLine&) { raise(SIGINT); }, {"Terminated by signal 2: the run ends"}},
      {"SIGHUP, then SIGTERM", [](SimulatedLine&) { raise(SIGHUP); raise(SIGTERM); }, {carrier}},
      {"SIGTERM, then SIGHUP", [](SimulatedLine&) { raise(SIGTERM); raise(SIGHUP); },
       {"Terminated by signal 15: the run ends"}},
      {"SIGTERM, then the carrier lost", [](SimulatedLine& line) {
         raise(SIGTERM);
         line.SetCarrier(false);
       }, {"Terminated by signal 15: the run ends"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    line.SetCarrier(true);
    StartRemoteRun(1);
    c.make(line);
    int limit = 0;
    EXPECT_EQ(RunUntilEnd([&] { InputLine("? ", 0, limit, 7); }), 0);
    EXPECT_EQ(LoggedTexts(), c.logged);
  }
}

}  // namespace
