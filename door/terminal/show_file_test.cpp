// The file viewer on the simulated line and the virtual screen: paging, the
// blank from either side, the ANSI variant, a missing file and an empty one.
#include "door/terminal/local_screen.h"
#include "door/terminal/show_file.h"

#include <fstream>
#include <string>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/prompt_test_bytes.h"

namespace {

using namespace prompt_bytes;

std::string LineText(int number) {
  return "Line " + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

// Lines first..last as the caller receives them.
std::string LinesBytes(int first, int last) {
  std::string bytes;
  for (int number = first; number <= last; ++number) bytes += LineText(number) + "\r\n";
  return bytes;
}

void WriteLines(const std::string& name, int count) {
  std::ofstream file(name, std::ios::binary);
  for (int number = 1; number <= count; ++number) file << LineText(number) << "\r\n";
}

class ShowFileTest : public KitTest {
 protected:
  // Keys typed at the console one second of door time apart, each taken by
  // the prompt that is waiting then (earlier keys would be dropped by the
  // listing).
  void AnswerLocally(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i)
      KeyboardPushAt(ClockAbsoluteSeconds() + 1 + static_cast<double>(i), keys.substr(i, 1));
  }
  void Show(const std::string& name, int ansi, int paging, int prompt) {
    ASSERT_EQ(RunUntilEnd([&] { ShowFile(name, ansi, paging, prompt); }), KitReturned);
  }
};

TEST_F(ShowFileTest, SixtyLinesPagedAskAfterTwentyFourAndFortyEight) {
  WriteLines("HELP.TXT", 60);
  StartRemoteRun(1);
  AnswerLocally("yY ");
  Show("HELP.TXT", 0, 1, 1);
  EXPECT_EQ(CallerReceived(), LinesBytes(1, 24) + MoreBytes("y") + LinesBytes(25, 48) +
                                  MoreBytes("Y") + LinesBytes(49, 60) + PressBytes(" "));
  // The questions were erased where they stood: the console holds the last 22
  // lines, and the cursor is where the closing prompt was.
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(ScreenRowTrimmed(row), LineText(38 + row));
  EXPECT_EQ(ScreenRowTrimmed(23), "");
  EXPECT_EQ(VideoCursorRow(), 23);
  EXPECT_EQ(VideoCursorColumn(), 1);
  // After a question the text goes on in the echo colour, on both sides.
  EXPECT_EQ(CellColour(22, 1), 11);
}

TEST_F(ShowFileTest, ContinuousAtTheFirstQuestionShowsTheRest) {
  WriteLines("HELP.TXT", 60);
  StartRemoteRun(1);
  AnswerLocally("c\r");
  Show("HELP.TXT", 0, 1, 1);
  EXPECT_EQ(CallerReceived(),
            LinesBytes(1, 24) + MoreBytes("c") + LinesBytes(25, 60) + PressBytes(""));
}

TEST_F(ShowFileTest, NoAtTheQuestionStopsTheListing) {
  WriteLines("HELP.TXT", 60);
  StartRemoteRun(1);
  AnswerLocally("n");
  Show("HELP.TXT", 0, 1, 0);
  EXPECT_EQ(CallerReceived(), LinesBytes(1, 24) + MoreBytes("n"));
}

TEST_F(ShowFileTest, PagingOffShowsEverythingWithoutAQuestion) {
  WriteLines("HELP.TXT", 60);
  StartRemoteRun(1);
  Show("HELP.TXT", 0, 0, 0);
  EXPECT_EQ(CallerReceived(), LinesBytes(1, 60));
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(ScreenRowTrimmed(row), LineText(38 + row));
}

// A key waiting on either side is taken after each line; a blank stops the
// listing after that line, any other key is dropped.
TEST_F(ShowFileTest, BlankFromEitherSideStopsAfterTheLine) {
  struct BlankCase {
    const char* name;
    std::string callerTypes, consoleTypes;
    int linesShown;
  };
  const BlankCase cases[] = {
      {"caller's blank", " ", "", 1},
      {"caller's keys dropped until the blank", "ab ", "", 3},
      {"console's blank", "", " ", 1},
      {"console's keys dropped until the blank", "", "xy ", 3},
      {"both sides give a key per line", "a", "b ", 2},
  };
  WriteLines("HELP.TXT", 60);
  StartRemoteRun(1);
  for (const BlankCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardClear();
    VideoReset();
    TerminalStart();
    CallerReceived();
    line.Type(c.callerTypes);
    KeyboardPush(c.consoleTypes);
    AnswerLocally("\r");
    Show("HELP.TXT", 0, 0, 1);
    EXPECT_EQ(CallerReceived(), LinesBytes(1, c.linesShown) + PressBytes(""));
    EXPECT_EQ(ScreenRowTrimmed(c.linesShown), LineText(c.linesShown));
    EXPECT_EQ(ScreenRowTrimmed(c.linesShown + 1), "");
  }
}

TEST_F(ShowFileTest, AnsiVariantForAnAnsiCallerOnly) {
  std::ofstream("NEWS", std::ios::binary) << "plain\r\n";
  std::ofstream("NEWSG", std::ios::binary) << "\x1b[1mcolour\r\n";
  std::ofstream("ONLY", std::ios::binary) << "only plain\r\n";
  struct VariantCase {
    const char* name;
    int graphicsMode, ansi;
    const char* file;
    std::string received;
  };
  const VariantCase cases[] = {
      {"ANSI caller, variant asked", 1, 1, "NEWS", "\x1b[1mcolour\r\n"},
      {"plain caller, variant asked", 0, 1, "NEWS", "plain\r\n"},
      {"ANSI caller, variant not asked", 1, 0, "NEWS", "plain\r\n"},
      {"ANSI caller, no variant on disk", 1, 1, "ONLY", "only plain\r\n"},
  };
  StartRemoteRun(1);
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoReset();
    TerminalStart();
    DoorInfo.GraphicsMode = c.graphicsMode;
    Show(c.file, c.ansi, 1, 0);
    EXPECT_EQ(CallerReceived(), c.received);
  }
  // The console shows the variant's bytes as they are: ESC as its glyph.
  VideoReset();
  TerminalStart();
  DoorInfo.GraphicsMode = 1;
  Show("news", 1, 1, 0);
  EXPECT_EQ(ScreenRowTrimmed(1), "\x1b[1mcolour");
}

TEST_F(ShowFileTest, MissingFileSaysSoInLightRedWithABell) {
  const std::string notFound = LightRed + "File not found - Please report to sysop!\a\r\n";
  StartRemoteRun(1);
  Show("NOHELP", 0, 1, 0);
  EXPECT_EQ(CallerReceived(), notFound);
  EXPECT_EQ(ScreenRowTrimmed(1), "File not found - Please report to sysop!");
  EXPECT_EQ(CellColour(1, 1), 12);
  EXPECT_EQ(CellColour(1, 40), 12);
  EXPECT_EQ(VideoCursorRow(), 2);

  VideoReset();
  TerminalStart();
  AnswerLocally("k");
  Show("NOHELP", 1, 1, 1);
  EXPECT_EQ(CallerReceived(), notFound + PressBytes("k"));
}

TEST_F(ShowFileTest, EmptyFileShowsOnlyTheClosingPrompt) {
  std::ofstream("EMPTY", std::ios::binary);
  StartRemoteRun(1);
  AnswerLocally("\r");
  Show("EMPTY", 0, 1, 1);
  EXPECT_EQ(CallerReceived(), PressBytes(""));
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(ScreenRowTrimmed(row), "");
}

// Line ends as DOS editors and Unix editors leave them, a last line without
// one, a lone CR kept inside its line, and Ctrl-Z as the end of the text.
TEST_F(ShowFileTest, LineEndsAndTheDosEndOfFileMark) {
  std::ofstream("MIXED", std::ios::binary) << "one\r\ntwo\nthr\ree\r\nfour\x1a" "hidden\r\n";
  std::ofstream("NOEND", std::ios::binary) << "last";
  StartRemoteRun(1);
  Show("MIXED", 0, 1, 0);
  EXPECT_EQ(CallerReceived(), "one\r\ntwo\r\nthr\ree\r\nfour\r\n");
  Show("NOEND", 0, 1, 0);
  EXPECT_EQ(CallerReceived(), "last\r\n");
}

TEST_F(ShowFileTest, LocalRunShowsTheFileOnTheConsoleOnly) {
  WriteLines("HELP.TXT", 3);
  StartLocalRun();
  VideoSetColor(10, 0);
  Show("help.txt", 0, 1, 0);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(ScreenRowTrimmed(row), LineText(row));
    EXPECT_EQ(CellColour(row, 1), 10);
  }
  EXPECT_EQ(VideoCursorRow(), 4);
}

}  // namespace
