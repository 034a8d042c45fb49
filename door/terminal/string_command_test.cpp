// The string commands: the table of text commands, the file test, and the two
// prompts byte for byte on the caller's side and cell by cell on the console.
#include "door/terminal/local_screen.h"
#include "door/terminal/string_command.h"

#include <fstream>
#include <string>
#include <vector>

#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/prompt_test_bytes.h"

namespace {

using namespace prompt_bytes;

class StringCommandTest : public KitTest {
 protected:
  void Run(const std::string& word, const std::string& argument) {
    DoorInfo.CommandWord = word;
    DoorInfo.CommandArgument = argument;
    DoorInfo.CommandResult = "unchanged";
    StringCommand();
  }
};

struct TextCase {
  const char* word;
  std::string argument;
  std::string result;
  const char* wordAfter;
};

TEST_F(StringCommandTest, TextCommandsByTheirLetters) {
  const std::vector<TextCase> cases = {
      {"ltri", "  a b  ", "a b  ", "LTRI"},
      {"LTRIM", "   ", "", "LTRIM"},
      {"Rtrim", "  a b  ", "  a b", "RTRIM"},
      {"UPPE", "abc\x82xyz1", "ABC\x82XYZ1", "UPPE"},
      {"uppercase", "", "", "UPPERCASE"},
      {"lower", "ABC\x90XYZ1", "abc\x90xyz1", "LOWER"},
      {"name", "mary o'neil", "Mary O'Neil", "NAME"},
      {"NAME", "jOHN q. puBLIC", "John Q. public", "NAME"},
      {"NAME", "  ann-marie SMITH  ", "Ann-marie Smith", "NAME"},
      {"NAME", "o'", "O'", "NAME"},
      {"NAME", "x", "X", "NAME"},
      {"NAME", "   ", "", "NAME"},
      {"NAME", "", "", "NAME"},
      {"NAME", "dr.who", "Dr.Who", "NAME"},
      {"reversechar", "abcd", "dcba", "REVERSECHAR"},
      {"REVERSECHARS", "abc", "cba", "REVERSECHARS"},
      {"reversebit", std::string("A\0\xff", 3), std::string("\xbe\xff\0", 3), "REVERSEBIT"},
      // CoderKey is empty: both coders give the argument back
      {"coder1", "Hi!", "Hi!", "CODER1"},
      {"CODER2", "Hi!", "Hi!", "CODER2"},
      // too few letters, or none of the table's: nothing happens
      {"ltr", "  x", "unchanged", "LTR"},
      {"coder", "x", "unchanged", "CODER"},
      {"coder3", "x", "unchanged", "CODER3"},
      {"reversecha", "ab", "unchanged", "REVERSECHA"},
      {"reverseb", "ab", "unchanged", "REVERSEB"},
      {"", "ab", "unchanged", ""},
      {"x-trim", "ab", "unchanged", "X-TRIM"},
  };
  StartLocalRun();
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.argument);
    Run(c.word, c.argument);
    EXPECT_EQ(DoorInfo.CommandResult, c.result);
    EXPECT_EQ(DoorInfo.CommandWord, c.wordAfter);
  }
  EXPECT_EQ(ScreenText(), std::string(ScreenRows, '\n'));  // none of them shows anything
}

TEST_F(StringCommandTest, CodersUseTheKeyAndUndoThemselves) {
  StartLocalRun();
  DoorInfo.CoderKey = "ab";
  Run("CODER1", "Hi!");
  EXPECT_EQ(DoorInfo.CommandResult, "\xa9\x8b\xc0");  // each byte ^ key byte ^ 80h
  Run("CODER1", DoorInfo.CommandResult);
  EXPECT_EQ(DoorInfo.CommandResult, "Hi!");
  Run("CODER2", "Hi!");
  EXPECT_EQ(DoorInfo.CommandResult, ")\x0b@");
  Run("CODER2", DoorInfo.CommandResult);
  EXPECT_EQ(DoorInfo.CommandResult, "Hi!");
  Run("REVERSEBIT", "Text \x01\xfe");
  Run("REVERSEBIT", DoorInfo.CommandResult);
  EXPECT_EQ(DoorInfo.CommandResult, "Text \x01\xfe");
}

TEST_F(StringCommandTest, ExistsSearchesLikeDos) {
  std::ofstream("HELLO.TXT") << "x";
  std::filesystem::create_directory("SUB");
  std::ofstream("SUB/inner.dat") << "x";
  struct ExistCase {
    const char* word;
    const char* name;
    const char* result;
  };
  const ExistCase cases[] = {
      {"exists", "HELLO.TXT", "Y"},
      {"EXIS", "hello.txt", "Y"},    // letter case does not matter
      {"EXIS", "H*.TXT", "Y"},       // wildcard
      {"EXIS", "H?LLO.*", "Y"},
      {"EXIS", "SUB", "Y"},          // a directory is an entry too
      {"EXIS", "SUB\\INNER.DAT", "Y"},
      {"EXIS", "GONE.TXT", "N"},
      {"EXIS", "Z*.TXT", "N"},
      {"EXIS", "NODIR/HELLO.TXT", "N"},  // a directory that does not exist
      {"EXIS", "HELLO", "N"},
  };
  StartLocalRun();
  for (const ExistCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.word, c.name);
    EXPECT_EQ(DoorInfo.CommandResult, c.result);
    EXPECT_EQ(DoorInfo.CommandWord, c.word == std::string("exists") ? "EXISTS" : "EXIS");
  }
}

const int MoreQuestionLength = 31;

TEST_F(StringCommandTest, MoreAnswersAndTheirBytes) {
  struct MoreCase {
    const char* name;
    std::string typed;
    std::string echoed;
    const char* result;
  };
  const std::vector<MoreCase> cases = {
      {"c is continuous", "c", "c", "C"},
      {"C", "C", "C", "C"},
      {"n", "n", "n", "N"},
      {"y", "y", "y", "Y"},
      {"Enter means yes", "\r", "", "Y"},
      {"any other key means yes", "x", "x", "Y"},
      {"a digit too", "7", "7", "Y"},
  };
  StartRemoteRun(1);
  for (const MoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoReset();
    TerminalStart();
    PrintLine("above", 0, 1, 7);
    CallerReceived();
    line.Type(c.typed);
    Run("more", "");
    EXPECT_EQ(DoorInfo.CommandResult, c.result);
    EXPECT_EQ(DoorInfo.InputText, c.result);
    EXPECT_EQ(DoorInfo.CommandWord, "MORE");
    const int shown = MoreQuestionLength + static_cast<int>(c.echoed.size());
    EXPECT_EQ(CallerReceived(), MoreQuestion() + c.echoed + Erasures(shown));
    // Erased on the console too: the cursor back in column 1 of the same line.
    EXPECT_EQ(ScreenRowTrimmed(1), "above");
    EXPECT_EQ(ScreenRowTrimmed(2), "");
    EXPECT_EQ(VideoCursorRow(), 2);
    EXPECT_EQ(VideoCursorColumn(), 1);
    EXPECT_EQ(DoorInfo.NoNewlineAfterInput, 0);
  }
}

// The prompt's cells while it waits: left standing when the keyboard time-out
// ends the run at it.
TEST_F(StringCommandTest, MoreAndPressOnTheConsoleInTheirColours) {
  struct Piece {
    const char* text;
    int colour;
  };
  struct PromptCase {
    const char* word;
    std::vector<Piece> pieces;
  };
  const std::vector<PromptCase> cases = {
      {"MORE",
       {{"More [", 14}, {"Y", 12}, {"]es, [", 14}, {"N", 12}, {"]o, [", 14}, {"C", 12},
        {"]ontinous? ", 14}}},
      {"PRES", {{"                         Press [", 14}, {"ANY KEY", 12}, {"] to continue:", 14}}},
  };
  StartLocalRun();
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.word);
    VideoReset();
    TerminalStart();
    DoorInfo.Run = RunState::Running;
    EXPECT_NE(RunUntilEnd([&] { Run(c.word, ""); }), KitReturned);
    int column = 1;
    for (const Piece& piece : c.pieces) {
      for (const char* p = piece.text; *p; ++p, ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(CellChar(1, column), *p);
        EXPECT_EQ(CellColour(1, column), piece.colour);
      }
    }
  }
}

TEST_F(StringCommandTest, PressAnyKeyBytesAndResultKept) {
  struct PressCase {
    const char* name;
    std::string typed;
    std::string echoed;
  };
  const std::vector<PressCase> cases = {
      {"a blank", " ", " "},
      {"a letter", "q", "q"},
      {"Enter", "\r", ""},
  };
  const std::string question = PressQuestion();
  StartRemoteRun(1);
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoReset();
    TerminalStart();
    line.Type(c.typed);
    Run("Press", "");
    EXPECT_EQ(DoorInfo.CommandResult, "unchanged");
    EXPECT_EQ(CallerReceived(), question + c.echoed + Erasures(53 + static_cast<int>(c.echoed.size())));
    EXPECT_EQ(ScreenRowTrimmed(1), "");
    EXPECT_EQ(VideoCursorColumn(), 1);
  }
}

TEST_F(StringCommandTest, PlainCallerGetsThePromptsWithoutSequences) {
  StartRemoteRun(0);
  line.Type("n");
  Run("MORE", "");
  EXPECT_EQ(DoorInfo.CommandResult, "N");
  EXPECT_EQ(CallerReceived(), "More [Y]es, [N]o, [C]ontinous? n" + Erasures(32));
}

}  // namespace
