// The answers AskLine, AskKey and AskTextLine give back, from keys typed locally.
#include <string>
#include <vector>

#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/ask_line.h"
#include "door/terminal/kit_test_fixture.h"

namespace {

class AskLineTest : public KitTest {};

enum class Ask { Line, Key, TextLine };

struct AskCase {
  const char* name;
  Ask ask;
  int limit;  // AskLine and AskTextLine
  std::string keys;
  std::string answer;
  std::string shown;     // row 1 afterwards, trailing blanks dropped
  std::string leftOver;  // keys the question did not take
};

TEST_F(AskLineTest, GivesTheAnswerBack) {
  const std::string esc = "\x1b";
  const std::vector<AskCase> cases = {
      {"line", Ask::Line, 0, "hello\r", "hello", "? hello", ""},
      {"limit caps the line", Ask::Line, 3, "12345\r", "123", "? 123", ""},
      {"line keeps control bytes", Ask::Line, 0, "a\x01" + esc + "bc\r", "a\x01" + esc + "bc",
       "? ac", ""},
      {"one key, no Enter needed", Ask::Key, 0, "mq", "m", "? m", "q"},
      {"Enter alone is no key", Ask::Key, 0, "\r", "", "?", ""},
      {"text line drops control bytes", Ask::TextLine, 0, "a\x01" + esc + "bc\r", "ac", "? ac",
       ""},
      {"limit caps the text line", Ask::TextLine, 2, "abc\r", "ab", "? ab", ""},
  };
  StartLocalRun();
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardClear();
    VideoReset();
    TerminalStart();
    KeyboardPush(c.keys);
    std::string answer = "not asked";
    ASSERT_EQ(RunUntilEnd([&] {
                switch (c.ask) {
                  case Ask::Line:
                    answer = AskLine("? ", c.limit, 14);
                    break;
                  case Ask::Key:
                    answer = AskKey("? ", 14);
                    break;
                  case Ask::TextLine:
                    answer = AskTextLine("? ", c.limit, 14);
                    break;
                }
              }),
              KitReturned);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(ScreenRowTrimmed(1), c.shown);
    EXPECT_EQ(CellColour(1, 1), 14) << "the prompt in its colour";
    EXPECT_EQ(KeyboardRead(), c.leftOver);
  }
}

}  // namespace
