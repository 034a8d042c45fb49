// The kit's small utilities, each by a table of cases.

#include <gtest/gtest.h>

#include <set>

#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/kit_utilities.h"

namespace {

class KitUtilitiesTest : public KitTest {};

TEST_F(KitUtilitiesTest, SortByValue) {
  struct Case {
    std::vector<std::string> table;
    int count;
    std::vector<std::string> sorted;
  };
  const Case cases[] = {
      {{"3", "10", "7"}, 2, {"10", "7", "3"}},
      // Only entries 0 to count take part.
      {{"1", "2", "3", "9"}, 2, {"3", "2", "1", "9"}},
      // The leading number counts; none reads as 0; equal values keep their order.
      {{"5 apples", "x", "12th", "5 pears", "-1"}, 4, {"12th", "5 apples", "5 pears", "x", "-1"}},
      {{"2.5", "2.25", " 3"}, 2, {" 3", "2.5", "2.25"}},
      // A count below 1 leaves the table alone.
      {{"1", "2"}, 0, {"1", "2"}},
      {{"1", "2"}, -3, {"1", "2"}},
      // A count past the end of the table sorts what the table holds.
      {{"1", "3", "2"}, 10, {"3", "2", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> table = c.table;
    int count = c.count;
    SortByValue(table, count);
    EXPECT_EQ(table, c.sorted) << "count " << c.count << ", first " << c.table[0];
  }
  std::vector<std::string> empty;
  int count = 2;
  SortByValue(empty, count);
  EXPECT_TRUE(empty.empty());
}

TEST_F(KitUtilitiesTest, SplitWords) {
  struct Case {
    std::string delimiter, text;
    std::vector<std::string> words;  // the table's entries after the call
    std::string textAfter;
    int emptyFlag;
  };
  const Case cases[] = {
      {",", "a,b,,c", {"a", "b", "", "c"}, "a,b,,c", 0},
      {",", "a,b,", {"a", "b"}, "a,b,", 0},
      {",", "one", {"one"}, "one", 0},
      // Trailing blanks go from the caller's text before the cut.
      {" ", "red green  blue   ", {"red", "green", "", "blue"}, "red green  blue", 0},
      {",", ",x", {"", "x"}, ",x", 0},
      {",", "   ", {}, "", 1},
      {",", "", {}, "", 1},
  };
  for (const Case& c : cases) {
    std::string delimiter = c.delimiter, text = c.text;
    std::vector<std::string> table;
    int emptyFlag = 0;
    SplitWords(delimiter, text, table, emptyFlag);
    EXPECT_EQ(table, c.words) << "\"" << c.text << "\"";
    EXPECT_EQ(text, c.textAfter) << "\"" << c.text << "\"";
    EXPECT_EQ(emptyFlag, c.emptyFlag) << "\"" << c.text << "\"";
  }
}

TEST_F(KitUtilitiesTest, SplitWordsLeavesTheFlagAndLaterEntriesAlone) {
  std::string delimiter = ",", text = "a,b";
  std::vector<std::string> table = {"old", "old", "old"};
  int emptyFlag = 7;
  SplitWords(delimiter, text, table, emptyFlag);
  EXPECT_EQ(table, (std::vector<std::string>{"a", "b", "old"}));
  EXPECT_EQ(emptyFlag, 7);
}

TEST_F(KitUtilitiesTest, SplitWordsStoresAtMost51Words) {
  std::string delimiter = ",", text;
  for (int i = 0; i < 60; ++i) text += std::to_string(i) + ",";
  std::vector<std::string> table;
  int emptyFlag = 0;
  SplitWords(delimiter, text, table, emptyFlag);
  ASSERT_EQ(table.size(), 51u);
  EXPECT_EQ(table[0], "0");
  EXPECT_EQ(table[50], "50");
}

TEST_F(KitUtilitiesTest, RandomRangeStaysInItsRangeAndRepeatsWithinATick) {
  struct Case {
    int low, high;
  };
  const Case cases[] = {{1, 7}, {0, 2}, {-10, 10}, {100, 101}};
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int step = 0; step < 400; ++step) {
      ClockSetManual(KitTestNoon + step * 0.06);  // about one tick apart
      int low = c.low, high = c.high, result = 0, again = 0;
      RandomRange(low, high, result);
      RandomRange(low, high, again);
      EXPECT_EQ(result, again) << "the same tick gives the same number";
      EXPECT_GE(result, c.low);
      EXPECT_LT(result, c.high);
      seen.insert(result);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low) << c.low << " to " << c.high;
  }
  int low = 5, high = 5, result = -1;
  RandomRange(low, high, result);
  EXPECT_EQ(result, 5);  // an empty range gives its low end
}

TEST_F(KitUtilitiesTest, FormatClock) {
  struct Case {
    int hour, minute;
    const char* text;
    int hourAfter;
  };
  const Case cases[] = {{13, 5, "1:5", 1},  {12, 0, "12:0", 12}, {0, 30, "0:30", 0},
                        {23, 59, "11:59", 11}, {9, 7, "9:7", 9},  {11, 10, "11:10", 11}};
  for (const Case& c : cases) {
    int hour = c.hour, minute = c.minute;
    std::string out = "old";
    FormatClock(hour, minute, out);
    EXPECT_EQ(out, c.text) << c.hour << ":" << c.minute;
    EXPECT_EQ(hour, c.hourAfter);
    EXPECT_EQ(minute, c.minute);
  }
}

TEST_F(KitUtilitiesTest, DayOfWeek) {
  struct Case {
    const char* moment;
    int day;
  };
  const Case cases[] = {{"2024-01-07T12:00:00", 1},  // Sunday
                        {"2024-01-10T00:00:00", 4},
                        {"2024-01-13T23:59:59", 7},  // Saturday
                        {"2000-02-29T08:00:00", 3}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ClockSet(c.moment));
    int day = 0;
    DayOfWeek(day);
    EXPECT_EQ(day, c.day) << c.moment;
  }
}

TEST_F(KitUtilitiesTest, SetExitCodeEndsTheProgramWithCodesFrom0To255) {
  struct Case {
    int16_t code;
    int exitCode;  // of a program end asked with code 0 afterwards
  };
  const Case cases[] = {{3, 3}, {255, 255}, {0, 0}, {300, 0}, {-1, 0}, {256, 0}};
  for (const Case& c : cases) {
    int16_t code = c.code;
    SetExitCode(code);
    EXPECT_EQ(RunUntilEnd([] { DosTerminate(0); }), c.exitCode) << "code " << c.code;
  }
}

TEST_F(KitUtilitiesTest, ReverseText) {
  struct Case {
    std::string text, reversed;
  };
  const Case cases[] = {{"abcd", "dcba"}, {"abc", "cba"}, {"a", "a"}, {"", ""},
                        {std::string("\xdb\x00z", 3), std::string("z\x00\xdb", 3)}};
  for (const Case& c : cases) {
    std::string text = c.text;
    ReverseText(text);
    EXPECT_EQ(text, c.reversed);
  }
}

}  // namespace
