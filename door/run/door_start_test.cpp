// Door start-up: command line, configuration file, failures, kit tables,
// sharing, FileExists and the node-busy flag file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "door/dos/dos_files_append.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/test_processes.h"
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/run/file_exists.h"
#include "door/run/local_message.h"
#include "door/run/node_busy.h"
#include "door/run/start_failure_notice.h"
#include "door/terminal/door_info.h"

namespace {

// A DOOR.SYS of a local caller: 30 lines.
std::string LocalDoorSysFile() {
  std::vector<std::string> lines = {"COM0:", "0", "8", "1", "N", "Y", "N", "Y", "Y",
                                    "JOHN DOE", "SPRINGFIELD, IL", "555-123-4567",
                                    "555-765-4321", "SECRET", "110", "42", "12/24/26",
                                    "3600", "60", "GR", "N", "1,2,3", "0", "12/31/99", "7",
                                    "Z", "3", "4", "123456", "1024"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Every file of the working directory with its contents.
std::vector<std::pair<std::string, std::string>> DirectorySnapshot() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    files.emplace_back(entry.path().filename().string(),
                       entry.is_regular_file() ? [&] {
                         std::ifstream in(entry.path(), std::ios::binary);
                         return std::string(std::istreambuf_iterator<char>(in), {});
                       }()
                                               : "<dir>");
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Nothing is written but the door log's one line, whose text is all the lines shown.
TEST_F(DoorRunTest, StartUpFailuresShowTheirTextAndWriteOnlyTheLog) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<LocalMessageLine> shown;
  };
  const std::string config4 = "DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n";
  const std::vector<Case> cases = {
      {"no name", {}, {}, {{12, "No configuration file given!"}, {14, "Example: DOOR DOORCONF.CFG"}}},
      {"blanks only", {"  "}, {}, {{12, "No configuration file given!"}, {14, "Example: DOOR DOORCONF.CFG"}}},
      {"configuration absent", {"door.cfg"}, {}, {{12, "Configuration file ( door.cfg ) not found!"}}},
      {"three lines", {"door.cfg"}, {{"door.cfg", "DOOR.SYS\nBBS\nSam\n"}},
       {{12, "Configuration file ( door.cfg ) has fewer than four lines!"}}},
      {"drop file absent", {"door.cfg"}, {{"door.cfg", config4}}, {{12, "Could not find ( DOOR.SYS )!"}}},
      {"text drop file short", {"door.cfg"}, {{"door.cfg", config4}, {"DOOR.SYS", "COM0:\r\n0\r\n8\r\n"}},
       {{12, "Drop file ( DOOR.SYS ) is damaged: it has 3 lines, 30 are needed"}}},
      {"record short", {"door.cfg"},
       {{"door.cfg", "PCBOARD.SYS\r\nBBS\r\nSam\r\nSysop\r\n"}, {"PCBOARD.SYS", std::string(100, ' ')}},
       {{12, "Drop file ( PCBOARD.SYS ) is damaged: it has 100 bytes, 128 are needed"}}},
      {"record short under a name of no kind", {"door.cfg"},
       {{"door.cfg", "NODE1.DAT\r\nBBS\r\nSam\r\nSysop\r\n"}, {"NODE1.DAT", "COM1:\r\n"}},
       {{12, "Drop file ( NODE1.DAT ) is damaged: it has 7 bytes, 128 are needed"},
        {14, "It was read as PCBOARD.SYS, since its name ends in none of the kinds' names:"},
        {14, "PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, DORINFO1.DEF, DOOR32.SYS"},
        {14, "Rename it to one of them, or give its kind after the configuration file:"},
        {14, "PCB121, PCB122, DOORSYS, RBBS, WILDCAT, DOOR32"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry);
    for (const auto& [name, contents] : c.files) WriteFile(name, contents);
    VideoReset();
    auto before = DirectorySnapshot();
    EXPECT_EQ(StartDoor(c.words), StartFailureExitCode);
    std::string event;
    for (const LocalMessageLine& line : c.shown) {
      auto [row, column] = FindOnScreen(line.text);
      ASSERT_NE(row, 0) << line.text;
      EXPECT_EQ(CellColour(row, column), line.colour) << line.text;
      event += (event.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{event});
    std::filesystem::remove(DoorLogName);
    EXPECT_EQ(DirectorySnapshot(), before);
  }
}

TEST_F(DoorRunTest, CommandLineGivesConfigurationNameAndTail) {
  WriteConfiguration("door.sys");  // lower case, as Linux BBSs write it: still DOOR.SYS
  WriteFile("door.sys", LocalDoorSysFile());
  ASSERT_EQ(StartDoor({"door.cfg"}), KitReturned);
  EXPECT_EQ(DoorInfo.CommandTail, "");
  EXPECT_EQ(DoorInfo.DropFileKind, "DOORSYS");
  EXPECT_EQ(DoorInfo.UserName, "JOHN DOE");

  ASSERT_EQ(StartDoor({"Door.Cfg", "doorsys", "extra"}), KitReturned);
  EXPECT_EQ(DoorInfo.CommandTail, "DOORSYS EXTRA");
  EXPECT_EQ(DoorInfo.DropFileKind, "DOORSYS");
  EXPECT_EQ(DoorInfo.DropFilePath, "door.sys");
  EXPECT_EQ(DoorInfo.BbsName, "THE TEST BBS");
  EXPECT_EQ(DoorInfo.SysopName, "Sam Sysop");
  EXPECT_EQ(DoorInfo.UserName, "JOHN DOE");
}

TEST_F(DoorRunTest, ConfigurationLinesAreTakenWholeAndLaterLinesIgnored) {
  WriteFile("door.cfg", "DOOR.SYS\n  The BBS, Inc.\nSam\nO'Sysop\nignored\n");
  WriteFile("DOOR.SYS", LocalDoorSysFile());
  ASSERT_EQ(StartDoor({"door.cfg"}), KitReturned);
  EXPECT_EQ(DoorInfo.BbsName, "  The BBS, Inc.");
  EXPECT_EQ(DoorInfo.SysopLastName, "O'Sysop");
  EXPECT_EQ(DoorInfo.DropFileKind, "DOORSYS");
}

// The names go into MESSAGE.TXT and onto both screens: control bytes there are
// blanks; the drop file's path is opened as the line gives it.
TEST_F(DoorRunTest, ConfigurationNamesTakeNoControlByte) {
  const std::string path = "D\x1b[1mOOR.SYS";
  WriteFile("door.cfg", path + "\r\n\x1b]0;X\x07The BBS\r\nSam\x01\r\nO'Sysop\x7f\r\n");
  WriteFile(path, LocalDoorSysFile());
  ASSERT_EQ(StartDoor({"door.cfg"}), KitReturned);
  EXPECT_EQ(DoorInfo.DropFilePath, path);
  EXPECT_EQ(DoorInfo.BbsName, " ]0;X The BBS");
  EXPECT_EQ(DoorInfo.SysopFirstName, "Sam ");
  EXPECT_EQ(DoorInfo.SysopLastName, "O'Sysop ");
}

TEST_F(DoorRunTest, StartUpBuildsTheKitTables) {
  ClockSetManual(9 * 3600 + 5 * 60 + 7);
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysFile()), KitReturned);
  ASSERT_EQ(DoorInfo.AllCodes.size(), 256u);
  for (int position = 1; position <= 256; ++position)
    EXPECT_EQ(static_cast<uint8_t>(DoorInfo.AllCodes[position - 1]), position - 1);
  EXPECT_EQ(DoorInfo.AnsiCodes[0], "\x1b[0;30m");
  EXPECT_EQ(DoorInfo.AnsiCodes[7], "\x1b[0;37m");
  EXPECT_EQ(DoorInfo.AnsiCodes[8], "\x1b[0;1;30m");
  EXPECT_EQ(DoorInfo.AnsiCodes[12], "\x1b[0;1;31m");
  EXPECT_EQ(DoorInfo.AnsiCodes[15], "\x1b[0;1;37m");
  EXPECT_EQ(DoorInfo.AnsiBlink, "\x1b[5m");
  EXPECT_EQ(DoorInfo.AnsiReset, "\x1b[0m");
  EXPECT_EQ(DoorInfo.AnsiUnderline, "\x1b[4m");
  EXPECT_EQ(DoorInfo.AnsiReverse, "\x1b[7m");
  EXPECT_EQ(DoorInfo.LightMagenta, 13);
  EXPECT_EQ(DoorInfo.BrightWhite, 15);
  EXPECT_EQ(DoorInfo.ConstTrue, -1);
  EXPECT_EQ(DoorInfo.ConstOne, 1);
  EXPECT_EQ(DoorInfo.FileNotFoundText, "File not found - Please report to sysop!");
  EXPECT_EQ(DoorInfo.SysopAbsentText, "Sorry, the sysop isn't around right now!");
  EXPECT_EQ(DoorInfo.TimeOnText.str(), "09:05");
  EXPECT_EQ(DoorInfo.TimeIn, "09:05");
  EXPECT_EQ(DoorInfo.CreditMinutes, 0);
  EXPECT_EQ(DoorInfo.LastColor, 7);
}

TEST_F(DoorRunTest, SharingRetryIsSetWhenSharingIsLoaded) {
  SetSharingRetry(3, 1);
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysFile()), KitReturned);
  // On Linux the record locks are always there.
  EXPECT_EQ(DoorInfo.ShareLoaded, 1);
  EXPECT_EQ(SharingRetries(), 5);
  EXPECT_EQ(SharingDelay(), 2);
  DoorInfo.ExitLine1Color = -1;
  EXPECT_EQ(ExitDoor(), 0);
  EXPECT_EQ(SharingRetries(), 3);
  EXPECT_EQ(SharingDelay(), 1);
}

// The sysop's lock wait: a lock held longer than the five tries of 100 ms is
// outlasted by a longer wait, and the save fails as before without one (or with
// one the door could not read, which the door log names).
TEST_F(DoorRunTest, TheSysopsLockWaitDecidesHowLongALockedFileIsWaitedFor) {
  struct Case {
    LockWaitSetting wait;
    int retries;
    bool saved;
  };
  const Case cases[] = {
      {{}, 5, false},
      {{true, 5000, ""}, 50, true},
      {{true, 250, ""}, 3, false},
      {{true, 0, ""}, 0, false},
      {{false, 0, "DOOR_LOCK_WAIT=90s: it must be milliseconds from 0 to 600000"}, 5, false},
  };
  for (const Case& c : cases) {
    const std::string trace = std::to_string(c.wait.milliseconds) + c.wait.error;
    SetLockWaitSetting(c.wait);
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysFile()), KitReturned) << trace;
    EXPECT_EQ(SharingRetries(), c.retries) << trace;
    EXPECT_EQ(SharingDelay(), 2) << trace;
    EXPECT_EQ(ReadFile(DoorLogName).find(
                  "DOOR_LOCK_WAIT=90s: it must be milliseconds from 0 to 600000; locked "
                  "files are waited for 500 ms") != std::string::npos,
              !c.wait.error.empty())
        << trace;
    std::filesystem::remove(DoorLogName);
    WriteFile("MESSAGE.TXT", "a");
    int other = open("MESSAGE.TXT", O_RDWR);
    ASSERT_GE(other, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &whole), 0);
    std::thread letGo([other] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      close(other);
    });
    std::string error;
    EXPECT_EQ(DosAppendFile("MESSAGE.TXT", "b", error), c.saved) << trace << error;
    letGo.join();
    EXPECT_EQ(ReadFile("MESSAGE.TXT"), c.saved ? "ab" : "a") << trace;
    EXPECT_EQ(error, c.saved ? "" : "MESSAGE.TXT is locked by another node") << trace;
    DoorInfo.ExitLine1Color = -1;
    EXPECT_EQ(ExitDoor(), 0) << trace;
  }
  SetLockWaitSetting({});
}

TEST_F(DoorRunTest, FileExistsTakesEveryKindOfEntry) {
  WriteFile("QUINTARO.DAT", "x");
  std::filesystem::create_directory("Catalog");
  struct Case {
    const char* name;
    int expected;
  };
  const Case cases[] = {
      {"QUINTARO.DAT", -1}, {"quintaro.dat", -1}, {"CATALOG", -1}, {"QUIN*.*", -1},
      {"MISSING.TXT", 0},   {"NOPATH/X.TXT", 0},  {"*.ZZZ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.expected) << c.name;
}

TEST_F(DoorRunTest, NodeBusyFileIsMadeAndRemovedByThisNodeOnly) {
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysFile()), KitReturned);
  DoorInfo.ProgramName = "QUINTARO";
  DoorInfo.BusyFileName = "BUSY.FLG";
  DoorInfo.ExitLine1Color = -1;
  NodeBusyCheck();
  EXPECT_EQ(DoorInfo.BusyFileCreated, 1);
  EXPECT_EQ(ReadFile("BUSY.FLG"), "QUINTARO - Now Busy - Lintelry 2.0 - By Quarnell\r\n");
  EXPECT_EQ(ExitDoor(), 0);
  EXPECT_FALSE(FilePresent("BUSY.FLG"));
}

TEST_F(DoorRunTest, NodeBusyElsewhereEndsTheRunAndKeepsTheOtherNodesFile) {
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSysFile()), KitReturned);
  WriteFile("BUSY.FLG", "other node\r\n");
  DoorInfo.ProgramName = "QUINTARO";
  DoorInfo.BusyFileName = "busy.flg";
  DoorInfo.ExitLine1Color = -1;
  EXPECT_EQ(RunUntilEnd([] { NodeBusyCheck(); }), 0);
  auto [row, column] = FindOnScreen("Sorry, but QUINTARO is in use by the other node.");
  ASSERT_NE(row, 0);
  EXPECT_EQ(CellColour(row, column), 12);
  EXPECT_EQ(DoorInfo.BusyFileCreated, 0);
  EXPECT_EQ(ReadFile("BUSY.FLG"), "other node\r\n");
}

// A BBS node folder that may be entered but not listed: the names as given open,
// so the start must not depend on listing the folder for their letter case.
TEST_F(DoorRunTest, FilesInAFolderThatCannotBeListedAreFoundAsGiven) {
  ASSERT_EQ(chmod(".", 0755), 0);  // the unprivileged child works in here
  std::filesystem::create_directory("Node1");
  WriteFile("Node1/door.cfg", "Node1/door.sys\r\nTHE TEST BBS\r\nSam\r\nSysop\r\n");
  WriteFile("Node1/door.sys", LocalDoorSysFile());
  // Root owns the folder and the child is another user; without root the folder
  // is our own, so its owner bits must refuse the listing too.
  ASSERT_EQ(chmod("Node1", geteuid() == 0 ? 0711 : 0311), 0);
  int result = AsUnprivilegedUser([this] {
    if (StartDoor({"Node1/door.cfg"}) != KitReturned) return 1;
    return DoorInfo.UserName == "JOHN DOE" && DoorInfo.DropFileKind == "DOORSYS" ? 0 : 2;
  });
  chmod("Node1", 0755);
  EXPECT_EQ(result, 0);
}

// Head-less, a local call shows nothing anywhere: the start says so on standard
// error. A caller on a line sees the run, so nothing is said then.
TEST_F(DoorRunTest, AHeadlessLocalCallSaysSoOnStandardError) {
  WriteConfiguration("DOOR.SYS");
  WriteFile("DOOR.SYS", LocalDoorSysFile());
  testing::internal::CaptureStderr();
  ASSERT_EQ(StartDoor({"door.cfg"}), KitReturned);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Local call without a console (DOOR_CONSOLE=none or no terminal): nothing is shown "
            "anywhere\n");

  ConnectCom1();
  testing::internal::CaptureStderr();
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(DoorSysLines())), KitReturned);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A caller already on a line (here the simulated COM1, which takes bytes at
// once, as standard I/O and sockets do) is told why the door ends: the lines as
// plain text with their control bytes shown, then a pause on the door's clock
// that a key cuts short. A key typed before the door started does not count.
TEST_F(DoorRunTest, AStartUpFailureIsToldToACallerOnTheLineBeforeTheDoorEnds) {
  struct Case {
    const char* name;
    bool carrier;
    std::string typedBefore;
    double localKeyAfter;  // seconds; 0 for none
    std::string received;
    double paused;
  };
  const std::string shown = "\r\nConfiguration file ( NO^[[2JDE1.CFG ) not found!\r\n";
  const std::vector<Case> cases = {
      {"no key", true, "", 0, shown, StartFailureNoticeSeconds},
      {"a key typed before the door started", true, "\r", 0, shown, StartFailureNoticeSeconds},
      {"a key at the console", true, "", 2, shown, 2},
      {"no carrier", false, "", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectCom1();
    line.SetCarrier(c.carrier);
    line.Type(c.typedBefore);
    KeyboardClear();
    const double start = ClockAbsoluteSeconds();
    if (c.localKeyAfter > 0) KeyboardPushAt(start + c.localKeyAfter, "x");
    EXPECT_EQ(StartDoor({"NO\x1b[2JDE1.CFG"}), StartFailureExitCode);
    EXPECT_EQ(CallerReceived(), c.received);
    EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds() - start, c.paused);
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Configuration file ( NO^[[2JDE1.CFG ) not found!"});
    std::filesystem::remove(DoorLogName);
    int16_t port = 1, status = 0;
    ComClose(port, status);
    line.SetCarrier(true);
  }
}

// Several lines go out in order, each ended by CR LF, as the local screen shows them.
TEST_F(DoorRunTest, AllLinesOfAStartUpFailureReachTheCaller) {
  ConnectCom1();
  EXPECT_EQ(StartDoor({}), StartFailureExitCode);
  EXPECT_EQ(CallerReceived(),
            "\r\nNo configuration file given!\r\nExample: DOOR DOORCONF.CFG\r\n");
}
