// PrintCentred as the caller and the local screen get it.
#include <string>

#include "door/dos/video.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"

namespace {

const std::string Esc = "\x1b";

class PrintCentredTest : public KitTest {};

struct CentredCase {
  const char* name;
  std::string before;  // shown on the row first, without a line end
  std::string text;
  int newline;
  std::string received;  // after the colour sequence
  std::string row;       // row 1 afterwards, trailing blanks dropped
  int cursorRow;
};

TEST_F(PrintCentredTest, TrimsAndCentresFromTheCursorColumn) {
  const CentredCase cases[] = {
      {"outer blanks trimmed", "", "  abc  ", 1, std::string(37, ' ') + "abc\r\n",
       std::string(37, ' ') + "abc", 2},
      {"no line end", "", "abcd", 0, std::string(37, ' ') + "abcd", std::string(37, ' ') + "abcd",
       1},
      {"padded from the cursor", "xx", "ab", 1, std::string(36, ' ') + "ab\r\n",
       "xx" + std::string(36, ' ') + "ab", 2},
      {"cursor past the middle", std::string(50, '-'), "ab", 0, "ab", std::string(50, '-') + "ab",
       1},
      {"longer than the row", "", std::string(81, 'w'), 0, std::string(81, 'w'),
       std::string(80, 'w'), 2},
  };
  StartRemoteRun(1);
  for (const CentredCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoReset();
    TerminalStart();
    if (!c.before.empty()) PrintLine(c.before, 0, 0, 7);
    CallerReceived();
    PrintCentred(c.text, 14, c.newline);
    EXPECT_EQ(CallerReceived(), Esc + "[0;1;33m" + c.received);
    EXPECT_EQ(ScreenRowTrimmed(1), c.row);
    EXPECT_EQ(VideoCursorRow(), c.cursorRow);
  }
}

TEST_F(PrintCentredTest, EndsTheLineByDefaultAndLeavesNoIndentBehind) {
  StartLocalRun();
  PrintCentred("abc", 12);
  PrintLine("next", 0, 1, 7);
  EXPECT_EQ(ScreenRowTrimmed(1), std::string(37, ' ') + "abc");
  EXPECT_EQ(CellColour(1, 38), 12);
  EXPECT_EQ(ScreenRowTrimmed(2), "next");
}

}  // namespace
