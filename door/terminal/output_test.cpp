// Output mirrored on the virtual screen and the caller's byte stream.
#include <string>

#include "door/terminal/ansi_colors.h"
#include "door/terminal/highlight.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/kit_utilities.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"
#include "door/terminal/status_line.h"

namespace {

const std::string Esc = "\x1b";

class OutputTest : public KitTest {
 protected:
  // The next case of a table: a blank screen, nothing received, the port kept.
  void StartAgainOnScreen(int graphicsMode) {
    VideoReset();
    TerminalStart();
    DoorInfo.GraphicsMode = graphicsMode;
    CallerReceived();
  }
};

struct PrintCase {
  const char* name;
  int graphicsMode;
  int beep, newline, colour;
  std::string received;  // what the caller gets for PrintLine("Hello", ...)
  int localColour;       // colour of the shown text
};

TEST_F(OutputTest, PrintLineSendsColourTextBellAndLineEnd) {
  const PrintCase cases[] = {
      {"ansi yellow", 1, 0, 1, 14, Esc + "[0;1;33mHello\r\n", 14},
      {"colour 0 shows as 7", 1, 0, 0, 0, Esc + "[0;37mHello", 7},
      {"bell after the text", 1, 1, 1, 12, Esc + "[0;1;31mHello\a\r\n", 12},
      {"plain terminal gets no sequence", 0, 1, 1, 12, "Hello\a\r\n", 12},
      {"plain, colour 0", 0, 0, 0, 0, "Hello", 7},
  };
  StartRemoteRun(1);
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgainOnScreen(c.graphicsMode);
    PrintLine("Hello", c.beep, c.newline, c.colour);
    EXPECT_EQ(CallerReceived(), c.received);
    EXPECT_EQ(ScreenRowTrimmed(1), "Hello");
    EXPECT_EQ(CellAttr(1, 1), c.localColour);
    EXPECT_EQ(VideoCursorRow(), c.newline == 1 ? 2 : 1);
  }
}

TEST_F(OutputTest, ColourMinusFiveKeepsColourAndSendsNoSequence) {
  StartRemoteRun(1);
  PrintLine("A", 0, 0, 10);
  CallerReceived();
  PrintLine("B", 0, 0, -5);
  EXPECT_EQ(CallerReceived(), "B");
  EXPECT_EQ(CellAttr(1, 2), 10);
}

TEST_F(OutputTest, SetColorChangesTheCallersVariables) {
  StartRemoteRun(1);
  std::string code = "untouched";
  int colour = -5;
  SetColor(code, colour);
  EXPECT_EQ(code, "untouched");
  EXPECT_EQ(colour, -5);

  colour = 0;
  SetColor(code, colour);
  EXPECT_EQ(colour, 7);
  EXPECT_EQ(code, Esc + "[0;37m");
  EXPECT_EQ(Video().attr, 0x07);

  DoorInfo.GraphicsMode = 0;
  colour = 13;
  SetColor(code, colour);
  EXPECT_EQ(code, "");
  EXPECT_EQ(Video().attr, 0x0D);  // the local colour still changes
  EXPECT_EQ(CallerReceived(), "");  // SetColor itself sends nothing
}

TEST_F(OutputTest, AnsiColorSequenceTable) {
  const char* expected[16] = {"[0;30m",   "[0;34m",   "[0;32m",   "[0;36m",
                              "[0;31m",   "[0;35m",   "[0;33m",   "[0;37m",
                              "[0;1;30m", "[0;1;34m", "[0;1;32m", "[0;1;36m",
                              "[0;1;31m", "[0;1;35m", "[0;1;33m", "[0;1;37m"};
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(AnsiColorSequence(colour), Esc + expected[colour]) << "colour " << colour;
}

TEST_F(OutputTest, RemoteOnlySendsWithoutShowing) {
  StartRemoteRun(1);
  DoorInfo.RemoteOnly = 1;
  PrintLine("secret", 0, 0, 11);
  EXPECT_EQ(CallerReceived(), Esc + "[0;1;36msecret");
  EXPECT_EQ(ScreenRowTrimmed(1), "");
}

TEST_F(OutputTest, LocalRunSendsNothingAndIgnoresTheCarrier) {
  StartRemoteRun(1);
  DoorInfo.BaudRate = 1;  // the port stays open but the run is local
  line.SetCarrier(false);
  int row = 30, column = 90;
  int ended = RunUntilEnd([&] {
    PrintLine("Local", 1, 1, 14);
    ClearScreen();
    GotoXY(row, column);
    EraseLine();
    PrintHighlighted("(A)", 7, 1);
    PlayTune("CDE", 1);
    NewLines(2);
  });
  EXPECT_EQ(ended, KitReturned);
  EXPECT_EQ(CallerReceived(), "");
  EXPECT_TRUE(ScreenContains("(A)"));
}

TEST_F(OutputTest, NewLinesEndLinesOnBothScreens) {
  StartRemoteRun(1);
  NewLines(3);
  EXPECT_EQ(CallerReceived(), "\r\n\r\n\r\n");
  EXPECT_EQ(VideoCursorRow(), 4);
  EXPECT_EQ(VideoCursorColumn(), 1);
}

TEST_F(OutputTest, OutputScrollsOnlyTheTextArea) {
  StartLocalRun();
  StatusLine();
  const std::string row24 = ScreenRow(24), row25 = ScreenRow(25);
  for (int line = 1; line <= 30; ++line) PrintLine("line " + std::to_string(line), 0, 1, 7);
  EXPECT_EQ(ScreenRow(24), row24);
  EXPECT_EQ(ScreenRow(25), row25);
  EXPECT_EQ(ScreenRowTrimmed(22), "line 30");
  EXPECT_EQ(VideoCursorRow(), 23);
}

TEST_F(OutputTest, FirstOutputKeepsOffTheStatusRowsWithoutStartUp) {
  VideoReset();  // window 1-25, as before any kit start-up
  StartLocalRun();
  for (int line = 1; line <= 30; ++line) PrintLine("x", 0, 1, 7);
  EXPECT_EQ(ScreenRowTrimmed(24), "");
  EXPECT_EQ(ScreenRowTrimmed(25), "");
}

TEST_F(OutputTest, TrimBothCases) {
  const std::pair<std::string, std::string> cases[] = {
      {"  abc  ", "abc"}, {"abc", "abc"}, {"   ", ""}, {"", ""}, {" a b ", "a b"}};
  for (auto [text, trimmed] : cases) {
    TrimBoth(text);
    EXPECT_EQ(text, trimmed);
  }
}

TEST_F(OutputTest, CenterTextTrimsAndCentresTheNextLine) {
  StartRemoteRun(0);
  std::string text = "  abc  ";
  CenterText(text);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(DoorInfo.Indent, 38);
  PrintLine(text, 0, 0, 7);
  EXPECT_EQ(ScreenRowTrimmed(1), std::string(37, ' ') + "abc");
  EXPECT_EQ(CallerReceived(), std::string(37, ' ') + "abc");
  EXPECT_EQ(DoorInfo.Indent, 0);
  PrintLine("!", 0, 0, 7);  // Indent was used up
  EXPECT_EQ(ScreenRowTrimmed(1), std::string(37, ' ') + "abc!");
}

TEST_F(OutputTest, IndentPadsOnlyUpToItsColumn) {
  struct Case {
    int cursorColumn, indent, blanks;
  };
  const Case cases[] = {{1, 30, 29}, {10, 30, 20}, {30, 30, 0}, {50, 30, 0}, {1, 0, 0},
                        {1, -1, 0}};
  for (const Case& c : cases) {
    VideoSetCursor(5, c.cursorColumn);
    DoorInfo.Indent = c.indent;
    int blanks = -1;
    IndentRemaining(blanks);
    EXPECT_EQ(blanks, c.blanks) << "cursor " << c.cursorColumn << " indent " << c.indent;
  }
}

TEST_F(OutputTest, CursorBeyondIndentAddsNoBlanksAndClearsIndent) {
  StartLocalRun();
  PrintLine(std::string(50, '-'), 0, 0, 7);
  std::string text = "x";
  CenterText(text);
  PrintLine(text, 0, 0, 7);
  EXPECT_EQ(ScreenRowTrimmed(1), std::string(50, '-') + "x");
  EXPECT_EQ(DoorInfo.Indent, 0);
}

TEST_F(OutputTest, LongTextIsNotIndented) {
  StartLocalRun();
  std::string text(85, 'w');
  CenterText(text);
  EXPECT_LE(DoorInfo.Indent, 0);
  PrintLine(text, 0, 0, 7);
  EXPECT_EQ(CellChar(1, 1), 'w');
}

TEST_F(OutputTest, ClearScreenClearsBothScreensAndDrawsTheStatusRows) {
  StartRemoteRun(1);
  for (int graphics : {1, 0}) {
    SCOPED_TRACE(graphics);
    StartAgainOnScreen(graphics);
    PrintLine("old text", 0, 1, 14);
    CallerReceived();
    ClearScreen();
    std::string expected = Esc + "[2J" + Esc + "[H";  // xterm-like terminals need the home
    if (graphics == 0) {
      expected.clear();
      for (int i = 0; i < 25; ++i) expected += "\r\n";
    }
    EXPECT_EQ(CallerReceived(), expected);
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(ScreenRowTrimmed(row), "") << row;
    EXPECT_NE(ScreenRow(24).find("(2400) TEST CALLER"), std::string::npos);
    EXPECT_EQ(VideoCursorRow(), 1);
    EXPECT_EQ(VideoCursorColumn(), 1);
  }
}

TEST_F(OutputTest, EraseLineErasesBackToColumnOne) {
  StartRemoteRun(1);
  PrintLine("abc", 0, 0, -5);
  CallerReceived();
  EraseLine();
  EXPECT_EQ(ScreenRowTrimmed(1), "");
  EXPECT_EQ(VideoCursorColumn(), 1);
  EXPECT_EQ(CallerReceived(), "\b \b\b \b\b \b");
  EraseLine();  // nothing left
  EXPECT_EQ(CallerReceived(), "");
}

TEST_F(OutputTest, EraseToColumnStopsAtTheColumn) {
  struct Case {
    int column;
    std::string left;
    int steps;
  };
  const Case cases[] = {{3, "ab", 3}, {6, "abcde", 0}, {1, "", 5}, {9, "", 5}};
  StartRemoteRun(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    StartAgainOnScreen(1);
    PrintLine("abcde", 0, 0, -5);
    CallerReceived();
    EraseToColumn(c.column);
    EXPECT_EQ(ScreenRowTrimmed(1), c.left);
    std::string erased;
    for (int i = 0; i < c.steps; ++i) erased += "\b \b";
    EXPECT_EQ(CallerReceived(), erased);
  }
}

TEST_F(OutputTest, GotoXYSendsTheAskedPositionAndClampsLocally) {
  StartRemoteRun(1);
  int row = 25, column = 90;
  GotoXY(row, column);
  EXPECT_EQ(CallerReceived(), Esc + "[25;90f");
  EXPECT_EQ(row, 23);
  EXPECT_EQ(column, 80);
  EXPECT_EQ(VideoCursorRow(), 23);
  EXPECT_EQ(VideoCursorColumn(), 80);

  row = 5, column = 7;
  GotoXY(row, column);
  EXPECT_EQ(CallerReceived(), Esc + "[5;7f");
  EXPECT_EQ(VideoCursorRow(), 5);
  EXPECT_EQ(VideoCursorColumn(), 7);
}

TEST_F(OutputTest, GotoXYDoesNothingForAPlainTerminal) {
  StartRemoteRun(0);
  int row = 25, column = 90;
  GotoXY(row, column);
  EXPECT_EQ(CallerReceived(), "");
  EXPECT_EQ(row, 25);  // not even clamped
  EXPECT_EQ(VideoCursorRow(), 1);
  EXPECT_EQ(VideoCursorColumn(), 1);
}

TEST_F(OutputTest, BeepSendsTheBell) {
  StartRemoteRun(0);
  Beep();
  EXPECT_EQ(CallerReceived(), "\a");
}

TEST_F(OutputTest, PlayTuneGoesOnlyToAnAnsiCaller) {
  StartRemoteRun(1);
  PlayTune("T120L8CDE", 1);
  EXPECT_EQ(CallerReceived(), Esc + "[T120L8CDE\x0c");
  EXPECT_EQ(ScreenRowTrimmed(1), "");
  EXPECT_EQ(DoorInfo.RemoteOnly, 0);

  PlayTune("CDE", 0);
  PlayTune("", 1);
  DoorInfo.GraphicsMode = 0;
  PlayTune("CDE", 1);
  EXPECT_EQ(CallerReceived(), "");
}

}  // namespace
