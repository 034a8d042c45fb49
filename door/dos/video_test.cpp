#include "door/dos/video.h"

#include <gtest/gtest.h>

namespace {

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { VideoReset(); }
  static std::string Trimmed(int row) {
    std::string text = VideoRowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

TEST_F(VideoTest, ColourAttributeCombinesForegroundBackgroundAndBlink) {
  struct Case {
    int foreground, background;
    uint8_t attr;
  } cases[] = {
      {7, 0, 0x07}, {15, 0, 0x0F}, {14, 4, 0x4E}, {0, 7, 0x70}, {23, 0, 0x87}, {31, 1, 0x9F},
  };
  for (const Case& c : cases) {
    VideoSetColor(c.foreground, c.background);
    EXPECT_EQ(Video().attr, c.attr) << c.foreground << " on " << c.background;
  }
}

TEST_F(VideoTest, WriteDrawsEveryByteAsAGlyphInTheCurrentColour) {
  VideoSetColor(14, 1);
  VideoWrite(std::string("a\r\n\a\x1b\0z", 7));
  std::string row = VideoRowText(1);
  EXPECT_EQ(row.substr(0, 7), std::string("a\r\n\a\x1b\0z", 7));
  for (int column = 1; column <= 7; ++column) EXPECT_EQ(VideoCellAt(1, column).attr, 0x1E);
  EXPECT_EQ(VideoCellAt(1, 8).attr, 0x07);
  EXPECT_EQ(VideoCursorRow(), 1);
  EXPECT_EQ(VideoCursorColumn(), 8);
}

TEST_F(VideoTest, WriteWrapsAtColumnEighty) {
  VideoSetCursor(3, 79);
  VideoWrite("xyz");
  EXPECT_EQ(VideoCellAt(3, 79).ch, 'x');
  EXPECT_EQ(VideoCellAt(3, 80).ch, 'y');
  EXPECT_EQ(VideoCellAt(4, 1).ch, 'z');
  EXPECT_EQ(VideoCursorRow(), 4);
  EXPECT_EQ(VideoCursorColumn(), 2);
}

TEST_F(VideoTest, LastCellOfTheWindowWrapsAndScrollsOnlyTheWindow) {
  VideoSetWindow(1, 23);
  VideoSetCursor(1, 1);
  VideoWrite("top");
  VideoSetCursor(24, 1);
  VideoWrite("status");
  VideoSetCursor(23, 80);
  VideoWrite("!");
  EXPECT_EQ(Trimmed(1), "");  // "top" scrolled away
  EXPECT_EQ(VideoCellAt(22, 80).ch, '!');
  EXPECT_EQ(Trimmed(23), "");
  EXPECT_EQ(Trimmed(24), "status");
  EXPECT_EQ(VideoCursorRow(), 23);
  EXPECT_EQ(VideoCursorColumn(), 1);
}

TEST_F(VideoTest, NewLineAtTheWindowBottomScrollsInTheCurrentColour) {
  VideoSetWindow(1, 23);
  VideoSetCursor(23, 5);
  VideoWrite("last");
  VideoSetColor(15, 2);
  VideoNewLine();
  EXPECT_EQ(Trimmed(22), "    last");
  EXPECT_EQ(VideoCellAt(23, 1).attr, 0x2F);
  EXPECT_EQ(VideoCursorRow(), 23);
  EXPECT_EQ(VideoCursorColumn(), 1);
}

TEST_F(VideoTest, CursorOutsideTheWindowMovesDownButNeverScrollsTheWindow) {
  VideoSetWindow(1, 23);
  VideoSetCursor(1, 1);
  VideoWrite("kept");
  VideoSetCursor(24, 1);
  VideoNewLine();
  EXPECT_EQ(VideoCursorRow(), 25);
  VideoNewLine();
  EXPECT_EQ(VideoCursorRow(), 25);
  EXPECT_EQ(Trimmed(1), "kept");
}

TEST_F(VideoTest, StatusWindowWritesStayOnItsRows) {
  VideoSetCursor(23, 1);
  VideoWrite("text area");
  VideoSetWindow(24, 25);
  VideoSetCursor(25, 1);
  VideoWrite(std::string(80, '#'));
  EXPECT_EQ(Trimmed(23), "text area");
  EXPECT_EQ(Trimmed(24), std::string(80, '#'));
  EXPECT_EQ(VideoCursorRow(), 25);
}

TEST_F(VideoTest, ScrollUpMovesOnlyTheRectangleAndFillsWithTheAttribute) {
  for (int row = 1; row <= 5; ++row) {
    VideoSetCursor(row, 1);
    VideoWrite(std::string(10, static_cast<char>('0' + row)));
  }
  VideoScrollUp(2, 3, 4, 6, 1, 0x1F);
  EXPECT_EQ(VideoRowText(1).substr(0, 10), "1111111111");
  EXPECT_EQ(VideoRowText(2).substr(0, 10), "2233332222");
  EXPECT_EQ(VideoRowText(3).substr(0, 10), "3344443333");
  EXPECT_EQ(VideoRowText(4).substr(0, 10), "44    4444");
  EXPECT_EQ(VideoRowText(5).substr(0, 10), "5555555555");
  EXPECT_EQ(VideoCellAt(4, 3).attr, 0x1F);
  EXPECT_EQ(VideoCellAt(4, 7).attr, 0x07);
}

TEST_F(VideoTest, ScrollUpByZeroOrMoreThanTheHeightClears) {
  for (int lines : {0, 3, 99}) {
    VideoReset();
    for (int row = 1; row <= 3; ++row) {
      VideoSetCursor(row, 1);
      VideoWrite("abc");
    }
    VideoScrollUp(1, 1, 3, 80, lines, 0x70);
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(Trimmed(row), "") << lines;
      EXPECT_EQ(VideoCellAt(row, 1).attr, 0x70) << lines;
    }
  }
}

TEST_F(VideoTest, TeletypeHandlesControlsAndKeepsTheCellAttribute) {
  VideoScrollUp(1, 1, 25, 80, 0, 0x4E);
  VideoSetColor(2, 0);
  VideoSetCursor(2, 5);
  for (uint8_t ch : std::string("ab\bc\a\rd\ne")) VideoTeletype(ch);
  EXPECT_EQ(VideoRowText(2).substr(0, 8), "d   ac  ");  // BS moved back, erased nothing
  EXPECT_EQ(VideoCellAt(3, 2).ch, 'e');
  EXPECT_EQ(VideoCellAt(2, 1).attr, 0x4E);
  EXPECT_EQ(VideoCursorRow(), 3);
  EXPECT_EQ(VideoCursorColumn(), 3);
}

TEST_F(VideoTest, BackspaceStopsAtColumnOne) {
  VideoSetCursor(4, 1);
  VideoTeletype('\b');
  VideoDirectOutput('\b');
  EXPECT_EQ(VideoCursorRow(), 4);
  EXPECT_EQ(VideoCursorColumn(), 1);
}

TEST_F(VideoTest, DirectOutputUsesTheCurrentColourAndScrollsTheWindow) {
  VideoSetWindow(1, 23);
  VideoSetColor(12, 0);
  VideoSetCursor(23, 80);
  VideoDirectOutput('x');
  EXPECT_EQ(VideoCellAt(22, 80).ch, 'x');
  EXPECT_EQ(VideoCellAt(22, 80).attr, 0x0C);
  VideoDirectOutput('\a');
  EXPECT_EQ(VideoCursorColumn(), 1);
  EXPECT_EQ(VideoCellAt(23, 1).ch, ' ');  // the bell makes no cell
}

TEST_F(VideoTest, ReadCellGivesCharacterAndAttributeUnderTheCursor) {
  VideoSetColor(11, 5);
  VideoSetCursor(7, 9);
  VideoWrite("Q");
  VideoSetCursor(7, 9);
  EXPECT_EQ(VideoReadCell(), (ScreenCell{'Q', 0x5B}));
}

TEST_F(VideoTest, CursorAndWindowAreClampedToTheScreen) {
  VideoSetCursor(0, 0);
  EXPECT_EQ(VideoCursorRow(), 1);
  EXPECT_EQ(VideoCursorColumn(), 1);
  VideoSetCursor(30, 99);
  EXPECT_EQ(VideoCursorRow(), 25);
  EXPECT_EQ(VideoCursorColumn(), 80);
  VideoSetWindow(0, 40);
  EXPECT_EQ(Video().windowTop, 1);
  EXPECT_EQ(Video().windowBottom, 25);
  EXPECT_EQ(VideoCellAt(0, 5), ScreenCell{});
  EXPECT_EQ(VideoCellAt(26, 1), ScreenCell{});
}

TEST_F(VideoTest, ClearWindowClearsOnlyTheWindowAndHomesTheCursorThere) {
  VideoSetCursor(24, 1);
  VideoWrite("status");
  VideoSetCursor(5, 1);
  VideoWrite("text");
  VideoSetWindow(1, 23);
  VideoSetColor(15, 1);
  VideoClearWindow();
  EXPECT_EQ(Trimmed(5), "");
  EXPECT_EQ(VideoCellAt(5, 1).attr, 0x1F);
  EXPECT_EQ(Trimmed(24), "status");
  EXPECT_EQ(VideoCursorRow(), 1);
  EXPECT_EQ(VideoCursorColumn(), 1);
}
}  // namespace
