// Sysop chat inside InputLine: banners, the two typing colours, the new line at
// column 80, the chat minutes credited, and the prompt shown again afterwards.
#include <string>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/kit_test_fixture.h"

namespace {

const std::string F10 = std::string(1, '\0') + static_cast<char>(ScanF10);
const std::string Esc = "\x1b";

class ChatTest : public KitTest {
 protected:
  void Input(const std::string& prompt, int mode, int limit) {
    ASSERT_EQ(RunUntilEnd([&] { InputLine(prompt, mode, limit, 14); }), KitReturned);
  }
  // The first cell of a text on the screen, which must be there.
  static std::pair<int, int> Where(const std::string& text) {
    auto at = FindOnScreen(text);
    EXPECT_NE(at.first, 0) << "not on screen: " << text << "\n" << ScreenText();
    return at;
  }
};

TEST_F(ChatTest, F10ChatsAndEscapeReturnsToThePrompt) {
  StartRemoteRun(1);
  double start = ClockAbsoluteSeconds();
  KeyboardPush("ab" + F10);
  line.Type("yo\r");  // the caller types once the sysop's keys are taken
  KeyboardPushAt(start + 5, "hi");
  KeyboardPushAt(start + 179, Esc);
  KeyboardPushAt(start + 190, "c\r");
  Input("Name: ", 0, 3);

  EXPECT_EQ(DoorInfo.InputText, "abc");
  EXPECT_EQ(DoorInfo.CreditMinutes, 2);
  EXPECT_EQ(DoorInfo.TimeUpMinute, 13 * 60 + 2);

  auto started = Where("Sysop started chat at 12:00");
  EXPECT_EQ(CellColour(started.first, started.second), 10);
  auto hello = Where("Hello, TEST CALLER. This is TEST SYSOP. yo");
  EXPECT_EQ(CellColour(hello.first, hello.second), 15);
  EXPECT_EQ(CellColour(hello.first, hello.second + 40), 11) << "the caller's y";
  EXPECT_EQ(hello.first, started.first + 2);
  EXPECT_EQ(ScreenRowTrimmed(hello.first + 1), "hi");
  EXPECT_EQ(CellColour(hello.first + 1, 1), 10);
  auto ended = Where("Sysop ended chat at 12:02:59");
  EXPECT_EQ(CellColour(ended.first, ended.second), 10);
  auto again = Where("Name: abc");
  EXPECT_EQ(again.first, ended.first + 3);

  std::string sent = CallerReceived();
  EXPECT_NE(sent.find("\x1b[0;1;36my\x1b[0;1;36mo\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[0;1;32mh\x1b[0;1;32mi"), std::string::npos) << sent;
  EXPECT_NE(sent.find("Sysop ended chat at 12:02:59\r\n\r\n\r\n"
                      "\x1b[0;1;33mName: \x1b[0;1;36m\x1b[0;1;36mab"),
            std::string::npos)
      << sent;
}

TEST_F(ChatTest, LimitIsLiftedDuringChatAndGivenBack) {
  StartLocalRun();
  int limit = 2;
  KeyboardPush("x" + F10 + "long chat line" + Esc + "yz\r");
  ASSERT_EQ(RunUntilEnd([&] { InputLine("", 0, limit, 14); }), KitReturned);
  EXPECT_EQ(limit, 2);
  EXPECT_EQ(DoorInfo.InputText, "xy");
  Where("long chat line");
}

TEST_F(ChatTest, CallersEscapeIsOrdinaryText) {
  StartRemoteRun(1);
  KeyboardPush(F10);
  line.Type("\x1b");
  KeyboardPushAt(ClockAbsoluteSeconds() + 60, Esc + "\r");
  Input("", 0, 0);
  EXPECT_TRUE(ScreenContains("Sysop ended chat at 12:01:00"));
  EXPECT_EQ(DoorInfo.CreditMinutes, 1);
}

// Neither side's control bytes reach the other's screen in a chat: SO would
// switch the caller's character set, a title string would set his window's
// title. Only the text goes out, each character after its side's colour.
TEST_F(ChatTest, ControlBytesOfEitherSideAreNotEchoed) {
  StartRemoteRun(1);
  KeyboardPush(F10 + "s\x07t");
  line.Type("a\x0e" "b\x1b]0;X\x07" "c\x0c" "d");
  KeyboardPushAt(ClockAbsoluteSeconds() + 1, Esc);
  Input("", 5, 0);
  const std::string greeting = "This is TEST SYSOP. ";
  std::string sent = CallerReceived();
  const size_t at = sent.find(greeting);
  ASSERT_NE(at, std::string::npos) << sent;
  const std::string sysop = "\x1b[0;1;32m", caller = "\x1b[0;1;36m";
  EXPECT_EQ(sent.substr(at + greeting.size(), 80).substr(0, 6 * 10),
            sysop + "s" + sysop + "t" + caller + "a" + caller + "b" + caller + "c" + caller + "d");
  Where("Hello, TEST CALLER. This is TEST SYSOP. stabcd");
}

TEST_F(ChatTest, ChatLineWrapsBeforeColumnEighty) {
  StartLocalRun();
  KeyboardPush(F10 + std::string(100, 'x') + Esc + "\r");
  Input("", 0, 0);
  auto hello = Where("Hello, TEST CALLER. This is TEST SYSOP. x");
  std::string row = ScreenRow(hello.first);
  EXPECT_EQ(row.substr(40, 39), std::string(39, 'x'));
  EXPECT_EQ(row[79], ' ');
  EXPECT_EQ(ScreenRowTrimmed(hello.first + 1), std::string(61, 'x'));
}

TEST_F(ChatTest, ModeFiveChatsAtOnceAndKeepsTheText) {
  StartLocalRun();
  DoorInfo.InputText = "kept";
  DoorInfo.UpperCaseInput = 1;
  KeyboardPush("hello" + Esc);
  Input("never shown", 5, 0);
  EXPECT_EQ(DoorInfo.InputText, "kept");
  EXPECT_FALSE(ScreenContains("never shown"));
  Where("Hello, TEST CALLER. This is TEST SYSOP. hello");
  auto ended = Where("Sysop ended chat at 12:00:00");
  EXPECT_EQ(VideoCursorRow(), ended.first + 3) << "no line end of its own after the chat";
}

TEST_F(ChatTest, ChatAcrossMidnightCreditsWholeMinutes) {
  ClockSetManual(23 * 3600 + 59 * 60 + 30);
  DoorInfo.TimeUpMinute = 60;
  StartLocalRun();
  KeyboardPush(F10);
  KeyboardPushAt(ClockAbsoluteSeconds() + 130, Esc + "\r");
  Input("", 0, 0);
  EXPECT_TRUE(ScreenContains("Sysop ended chat at 00:01:40"));
  EXPECT_EQ(DoorInfo.CreditMinutes, 2);
  EXPECT_EQ(DoorInfo.TimeUpMinute, 62);
}

TEST_F(ChatTest, KeyboardTimeOutStillRunsInChat) {
  StartLocalRun();
  double start = ClockAbsoluteSeconds();
  KeyboardPush(F10);
  EXPECT_NE(RunUntilEnd([] {
              int limit = 0;
              InputLine("", 0, limit, 14);
            }),
            KitReturned);
  EXPECT_EQ(ClockAbsoluteSeconds() - start, 300);
  // the notice follows the greeting and wraps at column 80
  EXPECT_TRUE(ScreenContains("SYSOP. Sorry, but your keyboard time has expire")) << ScreenText();
}

}  // namespace
