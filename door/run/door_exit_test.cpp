// The door exit: good-bye text, port closing, program end, and a lost carrier
// during its own good-bye.
#include "door/com/com.h"
#include "door/dos/clock.h"
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/com/com.h"
#include "door/run/node_busy.h"
#include "door/terminal/door_info.h"

namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool PortOpen(int16_t port) {
  int16_t count = 0, status = 0;
  ComRxCount(port, count, status);
  return status == 0;
}

}  // namespace

TEST_F(DoorRunTest, NoGoodbyeWhenTheFirstColourIsMinusOne) {
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSys()), KitReturned);
  VideoReset();
  DoorInfo.ExitLine1 = "Thanks for visiting";
  DoorInfo.ExitLine1Color = -1;
  EXPECT_EQ(ExitDoor(), 0);
  EXPECT_TRUE(ScreenLines().empty());
  EXPECT_EQ(ReadFile("DOOR.SYS").substr(0, 7), "COM0:\r\n");  // written back all the same
}

TEST_F(DoorRunTest, StandardGoodbyeWhenTheFirstLineIsBlank) {
  ClockSetManual(12 * 3600);
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSys()), KitReturned);
  VideoReset();
  DoorInfo.ExitLine1 = "   ";
  DoorInfo.ExitLine1Color = 10;
  double before = ClockAbsoluteSeconds();
  EXPECT_EQ(ExitDoor(), 0);
  EXPECT_GE(ClockAbsoluteSeconds() - before, 3.0);  // three one-second pauses
  std::vector<std::string> expected = {"Closing Door . . . Click!",
                                       "Returning you to PCBoard . . . Please wait . . ."};
  EXPECT_EQ(ScreenLines(), expected);
  struct Piece {
    const char* text;
    int colour;
  };
  const Piece pieces[] = {{"Closing Door ", 10}, {". . . ", 13},     {"Click!", 12},
                          {"Returning you to PCBoard ", 14},       {"Please wait ", 15}};
  for (const Piece& piece : pieces) {
    auto [row, column] = FindOnScreen(piece.text);
    ASSERT_NE(row, 0) << piece.text;
    EXPECT_EQ(CellColour(row, column), piece.colour) << piece.text;
  }
}

TEST_F(DoorRunTest, ExitLinesInTheirColoursOrTheDefaults) {
  struct Case {
    float colour1, colour2;
    int shown1, shown2;
  };
  const Case cases[] = {{11, 14, 11, 14}, {0, 16, 10, 13}, {0, 0, 10, 13}, {3, 99, 3, 13}};
  for (const Case& c : cases) {
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", LocalDoorSys()), KitReturned);
    VideoReset();
    DoorInfo.ExitLine1 = "Thanks for shopping";
    DoorInfo.ExitLine2 = "Back to the BBS";
    DoorInfo.ExitLine1Color = c.colour1;
    DoorInfo.ExitLine2Color = c.colour2;
    EXPECT_EQ(ExitDoor(), 0);
    std::vector<std::string> expected = {"Thanks for shopping", "Back to the BBS"};
    EXPECT_EQ(ScreenLines(), expected);
    EXPECT_EQ(CellColour(1, 1), c.shown1) << c.colour1;
    EXPECT_EQ(CellColour(2, 1), c.shown2) << c.colour2;
  }
}

// An ANSI caller's terminal is reset to its own colours after the good-bye, also
// when there is no good-bye; a plain terminal gets no escape at all.
TEST_F(DoorRunTest, RemoteExitSendsTheGoodbyeThenTheColourResetAndClosesThePort) {
  struct Case {
    const char* graphics;  // DOOR.SYS line 20
    float colour1;
    const char* received;
  };
  const Case cases[] = {
      {"GR", 11, "\x1b[0;1;36mBye\r\n\x1b[0;1;35m\r\n\x1b[0m"},
      {"GR", -1, "\x1b[0m"},
      {"NG", 11, "Bye\r\n\r\n"},
      {"NG", -1, ""},
  };
  for (const Case& c : cases) {
    ConnectCom1();
    std::vector<std::string> lines = DoorSysLines();
    lines[19] = c.graphics;
    ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(lines)), KitReturned);
    ASSERT_TRUE(PortOpen(1));
    CallerReceived();
    DoorInfo.ExitLine1 = "Bye";
    DoorInfo.ExitLine2 = "";
    DoorInfo.ExitLine1Color = c.colour1;
    DoorInfo.ExitLine2Color = 13;
    EXPECT_EQ(ExitDoor(), 0);
    EXPECT_EQ(CallerReceived(), c.received) << c.graphics << " " << c.colour1;
    EXPECT_FALSE(PortOpen(1));
  }
}

// A caller who hung up gets nothing more, the reset included.
TEST_F(DoorRunTest, NoColourResetToACallerWhoHungUp) {
  ConnectCom1();
  ASSERT_EQ(StartWithDropFile("DOOR.SYS", Lines(DoorSysLines())), KitReturned);
  CallerReceived();
  DoorInfo.ExitLine1 = "Bye";
  DoorInfo.ExitLine1Color = 11;
  line.SetCarrier(false);
  EXPECT_EQ(ExitDoor(), 0);
  EXPECT_EQ(CallerReceived(), "");
  EXPECT_EQ(DoorInfo.BaudRate, 1);
  EXPECT_EQ(ProgramEnds(), 1);
}

TEST_F(DoorRunTest, LostCarrierDuringTheGoodbyeFinishesTheExitOnce) {
  ConnectCom1();
  ASSERT_EQ(StartWithDropFile("CALLINFO.BBS", Lines(CallinfoLines())), KitReturned);
  DoorInfo.BusyFileName = "BUSY.FLG";
  DoorInfo.ProgramName = "QUINTARO";
  NodeBusyCheck();
  VideoReset();
  DoorInfo.ExitLine1 = "Thanks for shopping";
  DoorInfo.ExitLine2 = "Back to the BBS";
  DoorInfo.ExitLine1Color = 10;
  DoorInfo.ExitLine2Color = 13;
  line.SetCarrier(false);
  EXPECT_EQ(ExitDoor(), 0);
  EXPECT_EQ(ProgramEnds(), 1);
  // The exit goes on once: neither the notice nor the good-bye is repeated.
  EXPECT_EQ(Occurrences(ScreenText(), "Carrier Dropped..."), 1);
  EXPECT_LE(Occurrences(ScreenText(), "Thanks for shopping"), 1);
  EXPECT_EQ(Occurrences(ScreenText(), "Back to the BBS"), 1);  // the rest, locally
  EXPECT_FALSE(ScreenContains("Could not"));  // the busy file was deleted once
  EXPECT_FALSE(FilePresent("BUSY.FLG"));
  EXPECT_EQ(DoorInfo.BaudRate, 1);
  std::string written = ReadFile("CALLINFO.BBS");
  EXPECT_EQ(written.substr(written.size() - 7), "LOCAL\r\n");  // the run went local first
}
