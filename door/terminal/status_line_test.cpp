// The sysop's status rows: every field at its column and colour, cut so the rows
// never wrap, and the screen around them left as it was.
#include <string>
#include <utility>
#include <vector>

#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/output.h"
#include "door/terminal/status_line.h"

namespace {

using StatusLineTest = KitTest;

// 80 blanks with each text placed from its column.
std::string RowWith(const std::vector<std::pair<int, std::string>>& fields) {
  std::string row(80, ' ');
  for (const auto& [column, text] : fields) row.replace(column - 1, text.size(), text);
  return row;
}

// Attribute of each cell from..to inclusive, all expected equal to attr.
void ExpectAttr(int row, int from, int to, int attr) {
  for (int column = from; column <= to; ++column)
    EXPECT_EQ(VideoCellAt(row, column).attr, attr) << "row " << row << " column " << column;
}

TEST_F(StatusLineTest, LocalPlainRun) {
  StartLocalRun(0);
  ClockSetManual(12 * 3600 + 34 * 60 + 56);
  StatusLine();
  EXPECT_EQ(ScreenRow(24), RowWith({{3, " (Local) TEST CALLER"},
                                     {40, "()"},
                                     {45, "(NGR)"},
                                     {60, "Timeleft :  60 "}}));
  EXPECT_EQ(ScreenRow(25), RowWith({{1, " Lintelry 3.2"},
                                     {32, "TESTDOOR 1.0"},  // 18 blanks lead it in
                                     {68, "12:00"},
                                     {74, "12:34"}}));
  ExpectAttr(24, 1, 79, 0x70);
  ExpectAttr(25, 1, 13, 0x71);
  ExpectAttr(25, 14, 79, 0x70);
  EXPECT_EQ(CellAttr(24, 80), 0x07);  // column 80 is never written
  EXPECT_EQ(CellAttr(25, 80), 0x07);
}

TEST_F(StatusLineTest, RemoteAnsiRunWithEveryToggle) {
  StartRemoteRun(1, 2400);
  DoorInfo.ShareLoaded = 1;
  DoorInfo.NodeNumber = 3;
  DoorInfo.PageBell = -1;
  DoorInfo.CallerAlarm = -1;
  DoorInfo.ExitToDosFlag = -1;
  DoorInfo.SysopNextFlag = -1;
  DoorInfo.TimeLeft = 7;
  StatusLine();
  EXPECT_EQ(ScreenRow(24), RowWith({{1, "3 "},
                                     {3, " (2400) TEST CALLER"},
                                     {40, "(BA)"},
                                     {45, "(GR)"},
                                     {60, "Timeleft :  7 "}}));
  EXPECT_EQ(ScreenRow(25),
            RowWith({{1, " Lintelry 3.2"}, {32, "TESTDOOR 1.0"}, {68, "12:00XN12:00"}}));
  ExpectAttr(24, 1, 2, 0x4E);
  ExpectAttr(24, 3, 79, 0x70);
  ExpectAttr(25, 68, 72, 0x70);
  ExpectAttr(25, 73, 74, 0x87);
  ExpectAttr(25, 75, 79, 0x70);
  EXPECT_EQ(CallerReceived(), "");  // the caller never sees the status rows
}

TEST_F(StatusLineTest, TogglesShowOneByOne) {
  struct Case {
    float pageBell, callerAlarm, exitToDos, sysopNext;
    const char* toggles;  // row 24 from column 40
    const char* flags;    // row 25 from column 73, then the clock
    int flagCells;        // cells in blinking white
  };
  const Case cases[] = {
      {-1, 0, 0, 0, "(B)", " 12:00", 0},
      {0, -1, 0, 0, "(A)", " 12:00", 0},
      {0, 0, -1, 0, "()", "X12:00", 1},
      {0, 0, 0, -1, "()", "N12:00", 1},
      {0, 0, 1, 0, "()", "12:00", 0},  // a value the keys never set shows nothing
  };
  StartLocalRun(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggles + std::string(" ") + c.flags);
    DoorInfo.PageBell = c.pageBell;
    DoorInfo.CallerAlarm = c.callerAlarm;
    DoorInfo.ExitToDosFlag = c.exitToDos;
    DoorInfo.SysopNextFlag = c.sysopNext;
    StatusLine();
    const std::string toggles = c.toggles, flags = c.flags;
    EXPECT_EQ(ScreenRow(24).substr(39, 5), toggles + std::string(5 - toggles.size(), ' '));
    EXPECT_EQ(ScreenRow(25).substr(72, 7), flags + std::string(7 - flags.size(), ' '));
    for (int i = 0; i < c.flagCells; ++i) EXPECT_EQ(CellAttr(25, 73 + i), 0x87);
    EXPECT_EQ(CellAttr(25, 73 + c.flagCells), 0x70);
  }
}

TEST_F(StatusLineTest, OverlongFieldsAreCutAtTheNextField) {
  StartLocalRun(1);
  DoorInfo.UserName = std::string(60, 'N');
  DoorInfo.ProgramName = std::string(70, 'P');
  DoorInfo.TimeIn = "12:00:00";
  DoorInfo.ShareLoaded = 1;
  DoorInfo.NodeNumber = 123;
  VideoSetCursor(23, 5);
  PrintLine("bottom", 0, 0, 7);
  DoorInfo.TimeLeft = -12345;
  const std::string row23 = ScreenRow(23);
  StatusLine();
  const std::string row24 = ScreenRow(24), row25 = ScreenRow(25);
  EXPECT_EQ(row24.substr(0, 2), "12");
  EXPECT_EQ(row24.substr(2, 37), " (Local) " + std::string(28, 'N'));
  EXPECT_EQ(row24.substr(39, 3), "() ");
  EXPECT_EQ(row24.substr(59, 18), "Timeleft : -12345 ");
  EXPECT_EQ(row25.substr(13, 54), std::string(54, 'P'));
  EXPECT_EQ(row25.substr(67, 12), "12:00 12:00 ");
  EXPECT_EQ(ScreenRow(23), row23);  // nothing scrolled
  EXPECT_EQ(VideoCursorRow(), 23);
  EXPECT_EQ(VideoCursorColumn(), 11);
}

std::string RowText(const VideoRow& row) {
  std::string text;
  for (const ScreenCell& cell : row) text += static_cast<char>(cell.ch);
  return text;
}

// A terminal of 24 rows shows both rows' fields in its last row, the program
// names left out; once something else is drawn on the status rows, row 24 as it is.
TEST_F(StatusLineTest, BothRowsFoldIntoOneForATerminalOf24Rows) {
  StartRemoteRun(1, 2400);
  DoorInfo.ShareLoaded = 1;
  DoorInfo.NodeNumber = 3;
  DoorInfo.PageBell = -1;
  DoorInfo.ExitToDosFlag = -1;
  DoorInfo.TimeLeft = -1440;
  StatusLine();
  const VideoRow& folded = VideoLastRowOf24(Video());
  EXPECT_EQ(RowText(folded), RowWith({{1, "3 "},
                                       {3, " (2400) TEST CALLER"},
                                       {40, "(B)"},
                                       {45, "(GR)"},
                                       {50, "Timeleft : -1440 "},
                                       {68, "12:00X12:00"}}));
  EXPECT_EQ(folded[0].attr, 0x4E);
  EXPECT_EQ(folded[49].attr, 0x70);
  EXPECT_EQ(folded[72].attr, 0x87);
  EXPECT_EQ(folded[79].attr, 0x07);
  EXPECT_EQ(ScreenRow(24).substr(59, 17), "Timeleft : -1440 ");  // the rows themselves whole

  VideoSetCursor(25, 1);
  VideoWrite("x");
  EXPECT_EQ(RowText(VideoLastRowOf24(Video())), ScreenRow(24));
}

TEST_F(StatusLineTest, CursorWindowAndColourAfterwards) {
  struct Case {
    int row, column, backRow;
  };
  const Case cases[] = {{10, 5, 10}, {24, 7, 23}, {25, 80, 23}, {1, 1, 1}};
  StartLocalRun(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    VideoSetWindow(1, 25);
    VideoSetCursor(c.row, c.column);
    VideoShowCursor(false);
    StatusLine();
    EXPECT_EQ(VideoCursorRow(), c.backRow);
    EXPECT_EQ(VideoCursorColumn(), c.column);
    EXPECT_TRUE(Video().cursorVisible);
    EXPECT_EQ(Video().windowTop, 1);
    EXPECT_EQ(Video().windowBottom, 23);
    EXPECT_EQ(Video().attr, 0x0F);
  }
}

}  // namespace
