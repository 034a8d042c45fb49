#include "door/dos/keyboard.h"

#include <gtest/gtest.h>

#include "door/dos/clock.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyboardClear();
    ClockSetManual(1000);
  }
  void TearDown() override { KeyboardClear(); }
  static std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
};

TEST_F(KeyboardTest, EmptyKeyboardGivesNothing) {
  EXPECT_EQ(KeyboardRead(), "");
  EXPECT_FALSE(KeyboardKeyWaiting());
  EXPECT_EQ(KeyboardNextTimedKey(), 0);
}

TEST_F(KeyboardTest, PushedTextIsOneKeyPerByteAndZeroTakesItsScanCode) {
  KeyboardPush("ab");
  KeyboardPushExtended(ScanF10);
  KeyboardPush(std::string("\0\x2Dq", 3));
  std::string expected[] = {"a", "b", Extended(68), Extended(45), "q"};
  for (const std::string& key : expected) EXPECT_EQ(KeyboardRead(), key);
  EXPECT_EQ(KeyboardRead(), "");
}

TEST_F(KeyboardTest, TimedKeysComeWhenTheClockReachesThemInTimeOrder) {
  double now = ClockAbsoluteSeconds();
  KeyboardPushAt(now + 20, "late");
  KeyboardPushAt(now + 5, "x");
  EXPECT_DOUBLE_EQ(KeyboardNextTimedKey(), now + 5);
  EXPECT_EQ(KeyboardRead(), "");
  ClockAdvance(5);
  EXPECT_TRUE(KeyboardKeyWaiting());
  EXPECT_EQ(KeyboardRead(), "x");
  EXPECT_DOUBLE_EQ(KeyboardNextTimedKey(), now + 20);
  ClockAdvance(100);
  std::string word;
  for (std::string key; !(key = KeyboardRead()).empty();) word += key;
  EXPECT_EQ(word, "late");
  EXPECT_EQ(KeyboardNextTimedKey(), 0);
}

TEST_F(KeyboardTest, PushedKeysComeBeforeTimedKeysDueLater) {
  KeyboardPushAt(ClockAbsoluteSeconds() + 1, "t");
  KeyboardPush("p");
  ClockAdvance(1);
  EXPECT_EQ(KeyboardRead(), "p");
  EXPECT_EQ(KeyboardRead(), "t");
}

TEST_F(KeyboardTest, ClearDropsPushedAndTimedKeys) {
  KeyboardPush("k");
  KeyboardPushAt(ClockAbsoluteSeconds() + 1, "t");
  KeyboardClear();
  ClockAdvance(10);
  EXPECT_EQ(KeyboardRead(), "");
  EXPECT_EQ(KeyboardNextTimedKey(), 0);
}

}  // namespace
