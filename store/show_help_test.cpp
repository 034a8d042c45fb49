// Help pages: the vendor's help file through the kit's viewer, after a cleared
// screen, paged, with the closing prompt; and item 6 of the main menu.
#include "store/show_help.h"

#include <fstream>
#include <string>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/terminal/kit_test_fixture.h"
#include "store/main_menu.h"
#include "store/separator_line.h"
#include "door/terminal/prompt_test_bytes.h"

namespace {

using namespace prompt_bytes;

std::string HelpLine(int number) { return "Help line " + std::to_string(number); }

std::string HelpBytes(int first, int last) {
  std::string bytes;
  for (int number = first; number <= last; ++number) bytes += HelpLine(number) + "\r\n";
  return bytes;
}

const std::string MoreYes = MoreBytes("y");
const std::string PressEnter = PressBytes("");

class ShowHelpTest : public KitTest {
 protected:
  // The vendor's file as shipped: upper-case name, no extension, CR LF lines.
  void WriteHelp(int lines) {
    std::ofstream file("QUIHELP", std::ios::binary);
    for (int number = 1; number <= lines; ++number) file << HelpLine(number) << "\r\n";
  }
  void AnswerLocally(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i)
      KeyboardPushAt(ClockAbsoluteSeconds() + 1 + static_cast<double>(i), keys.substr(i, 1));
  }
};

TEST_F(ShowHelpTest, ClearsThenPagesTheHelpFileAndWaitsForAKey) {
  WriteHelp(30);
  // The ANSI variant's name, which the help never asks for.
  std::ofstream("QUIHELP.G", std::ios::binary) << "not this one\r\n";
  StartRemoteRun(1);
  PrintLine("left from the menu", 0, 1, 7);
  CallerReceived();
  AnswerLocally("y\r");
  ASSERT_EQ(RunUntilEnd(ShowHelp), KitReturned);
  EXPECT_EQ(CallerReceived(),
            "\x1b[2J\x1b[H" + HelpBytes(1, 24) + MoreYes + HelpBytes(25, 30) + PressEnter);
  EXPECT_FALSE(ScreenContains("left from the menu"));
  EXPECT_EQ(FindOnScreen(HelpLine(30)).first, 22);
  EXPECT_EQ(FindOnScreen(HelpLine(8)).first, 0);  // scrolled off
}

TEST_F(ShowHelpTest, MissingHelpFileIsReportedThenTheKeyPrompt) {
  StartRemoteRun(1);
  AnswerLocally("\r");
  ASSERT_EQ(RunUntilEnd(ShowHelp), KitReturned);
  EXPECT_EQ(CallerReceived(), "\x1b[2J\x1b[H" + LightRed +
                                  "File not found - Please report to sysop!\a\r\n" + PressEnter);
  EXPECT_EQ(ScreenRowTrimmed(1), "File not found - Please report to sysop!");
  EXPECT_EQ(CellColour(1, 1), 12);
}

TEST_F(ShowHelpTest, EmptyHelpFileShowsOnlyTheKeyPrompt) {
  WriteHelp(0);
  StartRemoteRun(0);
  AnswerLocally("\r");
  ASSERT_EQ(RunUntilEnd(ShowHelp), KitReturned);
  // A plain caller's screen is cleared by 25 line ends.
  std::string cleared;
  for (int line = 0; line < 25; ++line) cleared += "\r\n";
  EXPECT_EQ(CallerReceived(),
            cleared + "                         Press [ANY KEY] to continue:" + Erasures(53));
}

TEST_F(ShowHelpTest, MainMenuItemSixShowsTheHelp) {
  WriteHelp(3);
  StartLocalRun();
  BuildSeparatorLine();
  KeyboardPush("6");
  AnswerLocally("\r");
  ASSERT_EQ(RunUntilEnd([] { MainMenuOnce(); }), KitReturned);
  EXPECT_EQ(ScreenRowTrimmed(1), HelpLine(1));
  EXPECT_EQ(ScreenRowTrimmed(3), HelpLine(3));
  EXPECT_FALSE(ScreenContains("Quintaro Main Selection Menu"));
  EXPECT_FALSE(KeyboardKeyWaiting());  // the closing prompt took its key
}

}  // namespace
