// Items and whole lines of text drop files.
#include "door/run/drop_lines.h"

#include <gtest/gtest.h>

TEST(DropLines, SplitsCrLfAndLfOnlyLinesAlike) {
  for (const char* contents : {"COM1:\r\n2400\r\n\r\nlast", "COM1:\n2400\n\nlast\n"}) {
    DropLines file = SplitDropLines(contents);
    ASSERT_EQ(file.lines.size(), 4u) << contents;
    EXPECT_EQ(file.lines[0], "COM1:");
    EXPECT_EQ(file.lines[1], "2400");
    EXPECT_EQ(file.lines[2], "");
    EXPECT_EQ(file.lines[3], "last");
  }
  EXPECT_TRUE(SplitDropLines("").lines.empty());
}

TEST(DropLines, ItemEndsAtCommaAndTheRestFeedsTheNextRead) {
  DropLines file = SplitDropLines("  DOE, JOHN\nSPRINGFIELD, IL\n");
  EXPECT_EQ(ReadDropItem(file), "DOE");
  EXPECT_EQ(ReadDropWholeLine(file), " JOHN");  // the rest of the same line
  EXPECT_EQ(ReadDropWholeLine(file), "SPRINGFIELD, IL");
  EXPECT_FALSE(file.ranOut);
}

TEST(DropLines, QuotedItemRunsToTheNextQuote) {
  DropLines file = SplitDropLines("\"DOE, JOHN\" , 12\n\"open quote, to end\nnext\n");
  EXPECT_EQ(ReadDropItem(file), "DOE, JOHN");
  EXPECT_DOUBLE_EQ(ReadDropNumber(file), 12);
  EXPECT_EQ(ReadDropItem(file), "open quote, to end");
  EXPECT_EQ(ReadDropItem(file), "next");
}

TEST(DropLines, NumberItemsAndBlankLines) {
  DropLines file = SplitDropLines(" 30\nY\n\n-1,5\n");
  EXPECT_DOUBLE_EQ(ReadDropNumber(file), 30);
  EXPECT_DOUBLE_EQ(ReadDropNumber(file), 0);  // "Y" is no number
  EXPECT_EQ(ReadDropItem(file), "");
  EXPECT_DOUBLE_EQ(ReadDropNumber(file), -1);
  EXPECT_DOUBLE_EQ(ReadDropNumber(file), 5);
  EXPECT_FALSE(file.ranOut);
  EXPECT_EQ(ReadDropItem(file), "");
  EXPECT_TRUE(file.ranOut);
}

TEST(DropLines, WholeLineKeepsBlanksAndCommas) {
  DropLines file = SplitDropLines("  Springfield, IL  \r\n");
  EXPECT_EQ(ReadDropWholeLine(file), "  Springfield, IL  ");
  EXPECT_EQ(ReadDropWholeLine(file), "");
  EXPECT_TRUE(file.ranOut);
}
