// Text shown with a colour per class of character, on both screens, and the
// colour and an open bracket carried from one call to the next.
#include <string>

#include "door/terminal/highlight.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/local_screen.h"

namespace {

using HighlightTest = KitTest;

// Foreground colours of the first n cells of row 1.
std::string ColoursOfRow1(int n) {
  std::string colours;
  for (int column = 1; column <= n; ++column) {
    if (column > 1) colours += ",";
    colours += std::to_string(VideoCellAt(1, column).attr & 0x0F);
  }
  return colours;
}

TEST_F(HighlightTest, ColourPerCharacterClass) {
  struct Case {
    const char* text;
    int avoid;
    const char* colours;
  };
  const Case cases[] = {
      {"(A1)", 7, "15,13,13,15"},  // inside brackets letters and digits are 13
      {"A1", 11, "14,12"},
      {"Aa1", 7, "11,10,12"},
      {"a", 10, "13"},
      {"1", 12, "9"},
      {":!$*&+=", 7, "14,14,14,14,14,14,14"},
      {"{x}<y>[z]", 7, "15,13,15,15,13,15,15,13,15"},
      {"A-b.", 7, "11,11,10,10"},  // other characters keep the last colour
      {"A b", 7, "11,11,10"},      // a blank keeps the colour too
      {"(:)", 7, "15,14,15"},      // punctuation keeps its colour in brackets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();  // each text the first of a run
    SetUp();
    StartLocalRun();
    PrintHighlighted(c.text, c.avoid, 0);
    EXPECT_EQ(ScreenRowTrimmed(1), c.text);
    EXPECT_EQ(ColoursOfRow1(static_cast<int>(std::string(c.text).size())), c.colours);
  }
}

TEST_F(HighlightTest, OpenBracketCarriesIntoTheNextCall) {
  StartLocalRun();
  PrintHighlighted("(ab", 7, 0);
  PrintHighlighted("cd)e", 7, 1);
  EXPECT_EQ(ColoursOfRow1(7), "15,13,13,13,13,15,10");
  EXPECT_EQ(VideoCursorRow(), 2);
  // The bracket closed in the last call stays closed for the next.
  PrintHighlighted("f", 7, 0);
  EXPECT_EQ(ScreenRowTrimmed(2), "f");
  EXPECT_EQ(CellColour(2, 1), 10);
}

TEST_F(HighlightTest, AnsiCallerGetsTheLatestSequenceBeforeEveryCharacter) {
  StartRemoteRun(1);
  PrintHighlighted("AB c", 7, 1);
  const std::string cyan = "\x1b[0;1;36m", green = "\x1b[0;1;32m";
  EXPECT_EQ(CallerReceived(), cyan + "A" + cyan + "B" + cyan + " " + green + "c\r\n");
  // The next call's first letter in the same colour comes with the same sequence.
  PrintHighlighted("d", 7, 0);
  EXPECT_EQ(CallerReceived(), green + "d");
}

TEST_F(HighlightTest, PlainCallerGetsTheTextAlone) {
  StartRemoteRun(0);
  PrintHighlighted("(A1) x", 7, 0);
  EXPECT_EQ(CallerReceived(), "(A1) x");
  EXPECT_EQ(ColoursOfRow1(6), "15,13,13,15,15,10");
}

}  // namespace
