// The terminal's one key wait: which side's key comes first, the caller's DEL,
// the looks it makes while nothing comes (one each clock minute, and at the
// deadline), and the hang-up check before each look.
#include <signal.h>

#include <string>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/program_end.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/next_key.h"
#include "door/terminal/status_line.h"

namespace {

class NextKeyTest : public KitTest {
 protected:
  // NextKey, counting its looks.
  KeyPress Next(double deadline) {
    return NextKey(deadline, [this] { ++looks; });
  }
  int looks = 0;
};

TEST_F(NextKeyTest, TheLocalKeyComesFirstAndTheCallersByteWaitsForTheNext) {
  StartRemoteRun();
  line.Type("r");
  KeyboardPush("l");
  const KeyPress first = Next(NoKeyDeadline);
  EXPECT_EQ(first.from, KeySide::Local);
  EXPECT_EQ(first.text, "l");
  const KeyPress second = Next(NoKeyDeadline);
  EXPECT_EQ(second.from, KeySide::Remote);
  EXPECT_EQ(second.text, "r");
  EXPECT_EQ(looks, 2);
}

TEST_F(NextKeyTest, TheCallersDelComesAsBackspace) {
  struct Case {
    std::string typed, taken;
  };
  const Case cases[] = {{"\x7f", "\b"}, {"\b", "\b"}, {"a", "a"}, {"\x1b", "\x1b"}};
  StartRemoteRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    line.Type(c.typed);
    EXPECT_EQ(TakeRemoteKey(), c.taken);
  }
  EXPECT_EQ(TakeRemoteKey(), "");  // nothing waits
}

// A telnet caller's Enter (CR LF, CR NUL) is one key, its tail dropped also
// when it comes after the CR was taken.
TEST_F(NextKeyTest, TheCallersEnterIsOneKey) {
  struct Case {
    const char* name;
    std::string first, later;
  };
  const Case cases[] = {
      {"CR LF", "\r\n", ""},
      {"CR NUL", std::string("\r\0", 2), ""},
      {"LF after the CR was taken", "\r", "\n"},
  };
  StartRemoteRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.Type(c.first);
    EXPECT_EQ(TakeRemoteKey(), "\r");
    line.Type(c.later + "z");
    EXPECT_EQ(TakeRemoteKey(), "z");
    EXPECT_EQ(TakeRemoteKey(), "");
  }
}

TEST_F(NextKeyTest, WithNothingTypedItLooksEachClockMinuteAndGivesUpAtTheDeadline) {
  StartLocalRun();
  const double start = ClockAbsoluteSeconds();  // noon
  const KeyPress key = Next(start + 150);
  EXPECT_EQ(key.from, KeySide::None);
  EXPECT_EQ(key.text, "");
  EXPECT_EQ(ClockAbsoluteSeconds(), start + 150);
  // At 12:00, 12:01, 12:02 and 12:02:30 at least (a line event may wake it too).
  EXPECT_GE(looks, 4);
}

TEST_F(NextKeyTest, WithoutADeadlineOnlyAKeyEndsTheWait) {
  StartLocalRun();
  const double start = ClockAbsoluteSeconds();
  KeyboardPushAt(start + 200, "k");
  const KeyPress key = Next(NoKeyDeadline);
  EXPECT_EQ(key.from, KeySide::Local);
  EXPECT_EQ(key.text, "k");
  EXPECT_EQ(ClockAbsoluteSeconds(), start + 200);
  EXPECT_GE(looks, 5);  // at 12:00, 12:01, 12:02, 12:03 and the key's 12:03:20
}

TEST_F(NextKeyTest, NextClockMinuteIsTheStartOfTheNextMinute) {
  const double cases[] = {0, 0.5, 30, 59.999};
  for (double into : cases) {
    SCOPED_TRACE(into);
    ClockSetManual(KitTestNoon + into);
    EXPECT_NEAR(NextClockMinute(), ClockAbsoluteSeconds() - into + 60, 0.02);
  }
}

TEST_F(NextKeyTest, AHangUpEndsTheWaitBeforeAnyKeyIsTaken) {
  StartLocalRun();
  KeyboardPush("k");
  raise(SIGHUP);
  EXPECT_EQ(RunUntilEnd([this] { Next(NoKeyDeadline); }), 0);
  EXPECT_TRUE(ScreenContains("Carrier Dropped..."));
  EXPECT_EQ(looks, 0);
  EXPECT_EQ(KeyboardRead(), "k");  // still waiting for the next reader
}

}  // namespace
