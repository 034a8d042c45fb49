// DrawBox and AnsiColorPair: the frame, fill, text and shadow cell by cell on the
// local screen, and the rows the caller receives on ANSI and plain remotes.
#include <string>
#include <vector>

#include "door/dos/video.h"
#include "door/terminal/ansi_colors.h"
#include "door/terminal/door_info.h"
#include "door/terminal/draw_box.h"
#include "door/terminal/kit_test_fixture.h"

namespace {

constexpr uint8_t FrameAttr = 0x1E;  // yellow on blue
constexpr uint8_t FillAttr = 0x4F;   // bright white on red
constexpr uint8_t ShadowAttr = 0x07;
const char ShadowChar = '\xB0';

class DrawBoxTest : public KitTest {
 protected:
  void Draw(int top, int left, int bottom, int right, int style) {
    frameBg = 1;
    fillBg = 4;
    int frameFg = 14, fillFg = 15, tenth = 0;
    DrawBox(top, left, bottom, right, frameFg, frameBg, fillFg, fillBg, style, tenth, lines);
  }
  // Checks one screen cell.
  static void Cell(int row, int column, char ch, uint8_t attr) {
    SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
    EXPECT_EQ(CellChar(row, column), ch);
    EXPECT_EQ(CellAttr(row, column), attr);
  }

  std::vector<std::string> lines = {"not shown", "First", "Second", "Third"};
  int frameBg = 0, fillBg = 0;
};

TEST_F(DrawBoxTest, StyleOneBoxCellByCell) {
  StartLocalRun();
  Draw(5, 10, 10, 30, 1);
  // top row: corners and horizontal pieces in the frame colour, no shadow
  Cell(5, 10, '\xC9', FrameAttr);
  for (int c = 11; c <= 28; ++c) Cell(5, c, '\xCD', FrameAttr);
  Cell(5, 29, '\xBB', FrameAttr);
  Cell(5, 30, ' ', 0x07);
  // inner rows: vertical pieces, the text lines 1 to 3 on the fill, the shadow
  const std::string texts[] = {"First", "Second", "Third"};
  for (int row = 6; row <= 8; ++row) {
    std::string text = texts[row - 6] + std::string(18, ' ');
    Cell(row, 10, '\xBA', FrameAttr);
    for (int c = 11; c <= 28; ++c) Cell(row, c, text[c - 11], FillAttr);
    Cell(row, 29, '\xBA', FrameAttr);
    Cell(row, 30, ShadowChar, ShadowAttr);
  }
  // bottom row
  Cell(9, 10, '\xC8', FrameAttr);
  for (int c = 11; c <= 28; ++c) Cell(9, c, '\xCD', FrameAttr);
  Cell(9, 29, '\xBC', FrameAttr);
  Cell(9, 30, ShadowChar, ShadowAttr);
  // shadow row: 19 cells from column 12
  Cell(10, 11, ' ', 0x07);
  for (int c = 12; c <= 30; ++c) Cell(10, c, ShadowChar, ShadowAttr);
  Cell(10, 31, ' ', 0x07);
  EXPECT_EQ(ScreenRowTrimmed(4), "");
  EXPECT_EQ(ScreenRowTrimmed(11), "");
  EXPECT_EQ(DoorInfo.RemoteOnly, 0);
  EXPECT_EQ(frameBg, 44) << "backgrounds come back as ANSI codes";
  EXPECT_EQ(fillBg, 41);
}

TEST_F(DrawBoxTest, StyleZeroDrawsOnlyColoursTextAndShadow) {
  StartLocalRun();
  Draw(5, 10, 10, 30, 0);
  EXPECT_EQ(ScreenRowTrimmed(5), "") << "the top row has no pieces to write";
  // without frame pieces each row's text starts at the left column
  for (int c = 10; c <= 27; ++c) Cell(6, c, ("First" + std::string(18, ' '))[c - 10], FillAttr);
  Cell(6, 28, ShadowChar, ShadowAttr);
  Cell(9, 10, ShadowChar, ShadowAttr);
  for (int c = 12; c <= 30; ++c) Cell(10, c, ShadowChar, ShadowAttr);
}

TEST_F(DrawBoxTest, StyleAboveTwoUsesItsCodeForEveryPiece) {
  StartLocalRun();
  lines = {};
  Draw(2, 1, 5, 5, 42);
  EXPECT_EQ(ScreenRowTrimmed(2), "****");
  EXPECT_EQ(ScreenRowTrimmed(3), "*  *\xB0");
  EXPECT_EQ(ScreenRowTrimmed(4), "****\xB0");
  EXPECT_EQ(ScreenRowTrimmed(5), "  \xB0\xB0\xB0");
}

TEST_F(DrawBoxTest, AnsiRemoteReceivesPositionedRows) {
  StartRemoteRun(1);
  lines = {"", "ab"};
  Draw(2, 3, 5, 8, 2);
  const std::string frame = "\x1b[0;1;33;44m", fill = "\x1b[0;1;37;41m", shadow = "\x1b[0;37m";
  EXPECT_EQ(CallerReceived(),
            "\x1b[2;3f" + frame + "\xDA\xC4\xC4\xC4" + frame + "\xBF\r\n" +
            "\x1b[3;3f" + frame + "\xB3" + fill + "ab " + frame + "\xB3" + shadow + "\xB0\r\n" +
            "\x1b[4;3f" + frame + "\xC0\xC4\xC4\xC4" + frame + "\xD9" + shadow + "\xB0\r\n" +
            "\x1b[5;5f" + shadow + "\xB0\xB0\xB0\xB0\r\n");
  EXPECT_EQ(ScreenRowTrimmed(3), "  \xB3" "ab \xB3\xB0");
}

TEST_F(DrawBoxTest, PlainRemoteRowsArePaddedWithBlanks) {
  StartRemoteRun(0);
  lines = {"", "ab"};
  Draw(2, 3, 5, 8, 2);
  EXPECT_EQ(CallerReceived(),
            "  \xDA\xC4\xC4\xC4\xBF\r\n"
            "  \xB3" "ab \xB3\xB0\r\n"
            "  \xC0\xC4\xC4\xC4\xD9\xB0\r\n"
            "    \xB0\xB0\xB0\xB0\r\n");
  // without cursor sequences the box is drawn from the cursor's row down
  EXPECT_EQ(ScreenRowTrimmed(1), "  \xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(ScreenRowTrimmed(2), "  \xB3" "ab \xB3\xB0");
  EXPECT_EQ(ScreenRowTrimmed(4), "    \xB0\xB0\xB0\xB0");
}

TEST_F(DrawBoxTest, RowsBelowTwentyThreeStayOffTheStatusRows) {
  StartRemoteRun(1);
  Draw(21, 10, 26, 20, 1);
  std::string sent = CallerReceived();
  EXPECT_NE(sent.find("\x1b[25;10f"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[26;12f"), std::string::npos);
  for (int row = 24; row <= 25; ++row) {
    for (char c : ScreenRow(row)) EXPECT_TRUE(c != '\xB0' && c != '\xBA') << row;
  }
}

TEST(AnsiColorPair, ForegroundOnBackground) {
  struct Case {
    int foreground, background;
    std::string code;
    int backgroundAfter;
  };
  const std::vector<Case> cases = {
      {15, 1, "\x1b[0;1;37;44m", 44}, {0, 0, "\x1b[0;30;40m", 40},
      {7, 6, "\x1b[0;37;43m", 43},    {12, 4, "\x1b[0;1;31;41m", 41},
      {2, 3, "\x1b[0;32;46m", 46},    {9, 9, "\x1b[0;1;34;9m", 9},
  };
  ResetDoorInfo();
  KitTestFillTables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.substr(1));
    int fg = c.foreground, bg = c.background;
    std::string code;
    AnsiColorPair(fg, bg, code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(bg, c.backgroundAfter);
    EXPECT_EQ(fg, c.foreground);
  }
}

}  // namespace
