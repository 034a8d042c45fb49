// Write-backs of the five drop-file kinds, byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/terminal/door_info.h"


// Record 1 goes back into the file itself: the bytes after it, the inode and a
// hard link (the BBS's other name for the file) all see it.
TEST_F(DoorRunTest, Pcb14WriteBackChangesItsFieldsOnlyInPlace) {
  std::string after(50, '\0');
  after += "appended by a later BBS version";
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", Pcb14Record() + after), KitReturned);
  ASSERT_EQ(link("PCBOARD.SYS", "LINKED.SYS"), 0);
  struct stat before {};
  ASSERT_EQ(stat("PCBOARD.SYS", &before), 0);
  DoorInfo.ExitLine1Color = -1;
  DoorInfo.PageBell = 0;
  DoorInfo.CallerAlarm = -1;
  DoorInfo.SysopNextFlag = -1;
  DoorInfo.CreditMinutes = 10;
  ASSERT_EQ(ExitDoor(), 0);
  std::string expected = Pcb14Record();
  expected.replace(4, 5, "0 -1N");
  PutRecordInt16(expected, 78, 35);  // 25 + 10
  EXPECT_EQ(ReadFile("PCBOARD.SYS"), expected + after);
  EXPECT_EQ(ReadFile("LINKED.SYS"), expected + after);
  struct stat now {};
  ASSERT_EQ(stat("PCBOARD.SYS", &now), 0);
  EXPECT_EQ(now.st_ino, before.st_ino);
}

TEST_F(DoorRunTest, Pcb14SysopFlagAndHalfMinuteCredit) {
  struct Case {
    float sysopNext, exitToDos, credit;
    int16_t minutesBefore;
    const char* flag;
    int16_t minutesAfter;
  };
  const Case cases[] = {
      {0, 0, 0.5f, 24, " ", 24},  // halves go to the even number
      {0, 0, 0.5f, 25, " ", 26},
      {-1, -1, 0, 25, "X", 25},   // exit to DOS wins
      {0, -1, -1.5f, 25, "X", 24},
      {0, 0, 40000, 25, " ", 32767},  // capped, not wrapped
  };
  for (const Case& c : cases) {
    std::string record = Pcb14Record();
    PutRecordInt16(record, 78, c.minutesBefore);
    ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record), KitReturned);
    DoorInfo.ExitLine1Color = -1;
    DoorInfo.SysopNextFlag = c.sysopNext;
    DoorInfo.ExitToDosFlag = c.exitToDos;
    DoorInfo.CreditMinutes = c.credit;
    ASSERT_EQ(ExitDoor(), 0);
    std::string written = ReadFile("PCBOARD.SYS");
    ASSERT_EQ(written.size(), PcbRecordSize);
    EXPECT_EQ(written.substr(8, 1), c.flag) << c.credit;
    EXPECT_EQ(RecordInt16(written, 78), c.minutesAfter) << c.credit;
  }
}

TEST_F(DoorRunTest, Pcb12WriteBackGivesSecondsLeftAndTheCredit) {
  struct Case {
    double advanceSeconds;
    float credit;
    float secondsWritten;
  };
  const Case cases[] = {
      {18 * 60, 0, 720},       // 12 minutes left
      {18 * 60, 2, 840},       // the credit on top
      {0, 0, 1800},
  };
  for (const Case& c : cases) {
    ClockSetManual(12 * 3600);
    std::string record = Pcb12Record();
    PutRecordText(record, 10, 4, "L   ");
    ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record, "PCB122"), KitReturned);
    ClockAdvance(c.advanceSeconds);
    DoorInfo.ExitLine1Color = -1;
    DoorInfo.PageBell = -1;
    DoorInfo.ExitToDosFlag = -1;
    DoorInfo.CreditMinutes = c.credit;
    ASSERT_EQ(ExitDoor(), 0);
    std::string expected = record;
    expected.replace(4, 6, "-1-1X ");
    PutRecordFloat(expected, 76, c.secondsWritten);
    EXPECT_EQ(ReadFile("PCBOARD.SYS"), expected) << c.secondsWritten;
  }
}

namespace {

// A 52-line DOOR.SYS as today's BBSs write it: lines from 21 on sit one line
// later than in the 30-line layout, and the BBS reads some back after the door.
std::string FiftyTwoLineDoorSys(const std::string& minutesLine) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  lines[18] = minutesLine;
  lines.insert(lines.begin() + 20, "24");  // line 21: page length
  for (int line = 32; line <= 52; ++line) lines.push_back(std::string("L").append(std::to_string(line)));
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    text += lines[i] + (i % 3 == 0 ? "\n" : "\r\n");  // the BBS's own line ends
  text.pop_back();  // the last line without its end
  return text;
}

}  // namespace

TEST_F(DoorRunTest, DoorSysWriteBackChangesOnlyTheRunsLines) {
  ClockSetManual(12 * 3600);
  const std::string before = FiftyTwoLineDoorSys("60");
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", before), KitReturned);
  ClockAdvance(15 * 60);
  DoorInfo.ExitLine1Color = -1;
  DoorInfo.PageBell = -1;
  DoorInfo.CallerAlarm = 1;
  DoorInfo.NodeNumber = 5;  // not a line the run changes
  DoorInfo.UserName = "SOMEONE ELSE";
  ASSERT_EQ(ExitDoor(), 0);
  std::string expected = FiftyTwoLineDoorSys("60");
  auto replaceLine = [&](int number, const std::string& text) {
    std::size_t start = 0;
    for (int line = 1; line < number; ++line) start = expected.find('\n', start) + 1;
    std::size_t end = expected.find_first_of("\r\n", start);
    expected.replace(start, end - start, text);
  };
  replaceLine(8, "Y");  // the BBS's letter stays a letter
  replaceLine(9, " 1 ");
  replaceLine(18, " 2700 ");
  replaceLine(19, " 45 ");
  EXPECT_EQ(ReadFile("DOOR.SYS"), expected);
}

TEST_F(DoorRunTest, DoorSysWriteBackOfTheThirtyLineLayoutKeepsItsValues) {
  ClockSetManual(12 * 3600);
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(lines)), KitReturned);
  ClockAdvance(15 * 60);
  DoorInfo.ExitLine1Color = -1;
  DoorInfo.PageBell = 0;
  ASSERT_EQ(ExitDoor(), 0);
  lines[7] = "N";
  lines[8] = " 0 ";
  lines[17] = " 2700 ";
  lines[18] = " 45 ";
  EXPECT_EQ(ReadFile("DOOR.SYS"), Lines(lines));
}

// Lines 8 and 9 as the BBS wrote them: a letter Y or N is on or off and goes
// back a letter, in its letter case and place; a number goes back a number.
TEST_F(DoorRunTest, DoorSysPageBellAndCallerAlarmKeepTheirForm) {
  struct Case {
    const char* written;
    float read;
    float atExit;  // after the sysop's toggles
    const char* writtenBack;
  };
  const Case cases[] = {
      {"Y", -1, -1, "Y"},   {"N", 0, 0, "N"},     {"Y", -1, 0, "N"},     {"N", 0, -1, "Y"},
      {"y", -1, 0, "n"},    {" N ", 0, -1, " Y "}, {"-1", -1, 0, " 0 "},  {"0", 0, -1, "-1 "},
      {"YES", 0, 0, " 0 "},  // a word: taken as a number, as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::vector<std::string> lines = DoorSysLines();
    lines[0] = "COM0:";
    lines[7] = c.written;
    lines[8] = c.written;
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(lines)), KitReturned);
    EXPECT_EQ(DoorInfo.PageBell, c.read);
    EXPECT_EQ(DoorInfo.CallerAlarm, c.read);
    DoorInfo.ExitLine1Color = -1;
    DoorInfo.PageBell = c.atExit;
    DoorInfo.CallerAlarm = c.atExit;
    ASSERT_EQ(ExitDoor(), 0);
    const std::string written = ReadFile("DOOR.SYS");
    const std::string expected = std::string("\r\n") + c.writtenBack + "\r\n" + c.writtenBack +
                                 "\r\nJOHN DOE\r\n";
    EXPECT_NE(written.find(expected), std::string::npos) << written;
  }
}

TEST_F(DoorRunTest, DoorSysChangedDuringTheRunIntoSomethingUnwritableIsLeftAsItIs) {
  struct Case {
    const char* name;
    std::string replacement;
    const char* reason;
  };
  const Case cases[] = {
      {"short", Lines({"COM0:", "0", "8"}), "it has 3 lines, 30 are needed"},
      {"huge", Lines(DoorSysLines()) + std::string(70000, 'x'),
       "it is larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> local = DoorSysLines();
    local[0] = "COM0:";
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(local)), KitReturned);
    WriteFile("DOOR.SYS", c.replacement);
    std::filesystem::remove(DoorLogName);
    DoorInfo.ExitLine1Color = -1;
    VideoReset();
    ASSERT_EQ(ExitDoor(), 0) << c.name;
    const std::string message = std::string("Could not write back ( DOOR.SYS ): ") + c.reason;
    EXPECT_NE(FindOnScreen(message).first, 0) << c.name;
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{message}) << c.name;
    EXPECT_EQ(ReadFile("DOOR.SYS"), c.replacement) << c.name;
  }
}

TEST_F(DoorRunTest, CallinfoWriteBackIsTwentyEightLines) {
  ClockSetManual(12 * 3600);
  std::vector<std::string> lines = CallinfoLines();
  lines[1] = "5";  // a local call
  lines[13] = "2.5";
  ASSERT_EQ(StartWithDropFile("CALLINFO.BBS", Lines(lines)), KitReturned);
  ClockAdvance(10 * 60);
  DoorInfo.ExitLine1Color = -1;
  ASSERT_EQ(ExitDoor(), 0);
  EXPECT_EQ(ReadFile("CALLINFO.BBS"),
            "MARY SMITH\r\n"
            " 5 \r\n"
            "PORTLAND, OR            \r\n"
            " 50 \r\n"
            " 20 \r\n"
            "COLOR\r\n"
            "HIDDEN      \r\n"
            " 812 \r\n"
            " 12 \r\n"
            "11:45\r\n"
            "11:33\r\n"
            "1 2 3                                             \r\n"
            " 0 \r\n"
            " 2.5 \r\n"
            " 2048 \r\n"
            " 65536 \r\n"
            "555-222-3333 \r\n"
            "12/24/26            \r\n"
            "EXPERT\r\n"
            "Z    \r\n"
            "12/20/26  \r\n"
            " 17 \r\n"
            " 23 \r\n"
            " 1 \r\n"
            " 5 \r\n"
            " 6 \r\n"
            " 8\r\n"
            "LOCAL\r\n");
}

TEST_F(DoorRunTest, DorinfoWriteBackIsTwelveLines) {
  ClockSetManual(12 * 3600);
  std::vector<std::string> lines = DorinfoLines();
  lines[4] = "0 BAUD,N,8,1";
  lines[9] = "2";
  lines.push_back("LINE 13");
  ASSERT_EQ(StartWithDropFile("DORINFO1.DEF", Lines(lines, "\n")), KitReturned);
  ClockAdvance(5 * 60);
  DoorInfo.ExitLine1Color = -1;
  ASSERT_EQ(ExitDoor(), 0);
  EXPECT_EQ(ReadFile("DORINFO1.DEF"),
            "THE RBBS\r\n"
            "SAM\r\n"
            "SYSOP\r\n"
            "COM1\r\n"
            "0 BAUD,N,8,1\r\n"
            " 0 \r\n"
            "PETER\r\n"
            "PAN\r\n"
            "NEVERLAND, NV           \r\n"
            " 2 \r\n"  // the file's graphics value
            " 30 \r\n"
            " 35 \r\n");
}

// A run that ends minutes after its time ran out (its output stalled by a caller
// who stopped reading) writes 0 back, never minutes or seconds below 0.
TEST_F(DoorRunTest, TimeGonePastTheLimitIsWrittenBackAsNone) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    double minutesAllowed;
    std::vector<std::size_t> timeLines;  // counted from 0
  };
  // Each a local run, as the samples are made one above.
  std::vector<std::string> doorSys = DoorSysLines(), callinfo = CallinfoLines(),
                           dorinfo = DorinfoLines();
  doorSys[0] = "COM0:";
  callinfo[1] = "5";
  dorinfo[4] = "0 BAUD,N,8,1";
  const Case cases[] = {
      {"DOOR.SYS", doorSys, 60, {17, 18}},
      {"CALLINFO.BBS", callinfo, 30, {4}},
      {"DORINFO1.DEF", dorinfo, 40, {11}},
  };
  for (const Case& c : cases) {
    ClockSetManual(12 * 3600);
    ASSERT_EQ(StartWithDropFile(c.name, Lines(c.lines)), KitReturned) << c.name;
    ClockAdvance((c.minutesAllowed + 3) * 60);
    DoorInfo.ExitLine1Color = -1;
    DoorInfo.Run = RunState::TimeUp;  // as when the run ends from a stalled send
    ASSERT_EQ(ExitDoor(), 0);
    std::vector<std::string> written;
    std::istringstream file(ReadFile(c.name));
    for (std::string line; std::getline(file, line);) written.push_back(line);
    for (std::size_t index : c.timeLines) {
      ASSERT_LT(index, written.size()) << c.name;
      EXPECT_EQ(written[index], " 0 \r") << c.name << " line " << index + 1;
    }
  }
}

TEST_F(DoorRunTest, WriteBackOfAVanishedOrShortDropFileIsReportedAndTheExitGoesOn) {
  struct Case {
    const char* path;
    std::string contents;
    std::string replacement;  // empty: the file is removed before the exit
  };
  std::vector<std::string> doorSys = DoorSysLines();
  doorSys[0] = "COM0:";
  const Case cases[] = {
      {"DOOR.SYS", Lines(doorSys), ""},
      {"PCBOARD.SYS", Pcb14Record(), ""},
      {"PCBOARD.SYS", Pcb14Record(), std::string(60, ' ')},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(StartWithDropFile(c.path, c.contents), KitReturned);
    std::remove(c.path);
    if (!c.replacement.empty()) WriteFile(c.path, c.replacement);
    DoorInfo.ExitLine1Color = -1;
    VideoReset();
    ASSERT_EQ(ExitDoor(), 0) << c.path;
    auto [row, column] = FindOnScreen(std::string("Could not write back ( ") + c.path + " ): ");
    ASSERT_NE(row, 0) << c.path;
    EXPECT_EQ(CellColour(row, column), 12);
    EXPECT_EQ(FilePresent(c.path), !c.replacement.empty());
    if (!c.replacement.empty()) {
      EXPECT_EQ(ReadFile(c.path), c.replacement);
    }
  }
}
