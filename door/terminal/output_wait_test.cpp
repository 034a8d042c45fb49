// A caller who stops taking output: the line's buffer fills and output waits.
// The run's limits still hold there (time up, the sysop's F8, five minutes
// without a byte taken), the rest is dropped, and the sysop's other keys act
// while keys meant for the next prompt stay queued.
#include <string>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/run/door_exit.h"
#include "door/terminal/input.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/output.h"
#include "door/terminal/status.h"

namespace {

// The caller's side stops reading: the UART keeps its byte and the driver's
// queue fills, as when a terminal stops or a connection goes unread.
class StallingLine : public SimulatedLine {
 public:
  bool Send(uint8_t byte) override { return stalled ? false : SimulatedLine::Send(byte); }
  bool stalled = false;
};

class OutputWaitTest : public KitTest {
 protected:
  void StartStalledCaller() {
    StartRemoteRun(1, 2400, &stalling_);
    stalling_.stalled = true;
    start_ = ClockAbsoluteSeconds();
  }
  // Output far beyond what the line can hold.
  static void LongListing() {
    for (int line = 0; line < 1000; ++line) PrintLine(std::string(70, 'x'), 0, 1, 11);
  }
  double Elapsed() const { return ClockAbsoluteSeconds() - start_; }
  StallingLine stalling_;
  double start_ = 0;
};

TEST_F(OutputWaitTest, TheCallersTimeRunningOutEndsAStalledRun) {
  StartStalledCaller();
  DoorInfo.TimeUpMinute = 12 * 60 + 3;  // three minutes left
  EXPECT_EQ(RunUntilEnd(LongListing), 0);
  EXPECT_TRUE(ScreenContains("Sorry, but your time is up!"));
  // At the minute the time ran out, not later.
  EXPECT_GE(Elapsed(), 3 * 60);
  EXPECT_LT(Elapsed(), 3 * 60 + 5);
  EXPECT_TRUE(OutputDropped());
}

TEST_F(OutputWaitTest, TheSysopsF8EndsAStalledRunAndOtherKeysStayQueued) {
  StartStalledCaller();
  KeyboardPush("x");  // typed for the next prompt
  KeyboardPushAt(start_ + 20, std::string(1, '\0') + static_cast<char>(ScanF4));
  KeyboardPushAt(start_ + 30, std::string(1, '\0') + static_cast<char>(ScanF8));
  EXPECT_EQ(RunUntilEnd(LongListing), 0);
  EXPECT_TRUE(ScreenContains("Sysop requested you return to PCBoard."));
  EXPECT_GE(Elapsed(), 30);
  EXPECT_LT(Elapsed(), 36);
  EXPECT_EQ(DoorInfo.PageBell, -1);  // F4 acted during the stall too
  EXPECT_EQ(KeyboardRead(), "x");
}

TEST_F(OutputWaitTest, FiveMinutesWithoutAByteTakenIsTheKeyboardTimeOut) {
  StartStalledCaller();
  EXPECT_EQ(RunUntilEnd(LongListing), 0);
  EXPECT_TRUE(ScreenContains(KeyboardExpiredText));
  EXPECT_GE(Elapsed(), 300);
  EXPECT_LT(Elapsed(), 306);
}

// A run that ends by itself while the caller takes nothing (the good-bye of a
// caller who quit and then stopped reading) does not wait for ever either.
TEST_F(OutputWaitTest, AnExitWhoseGoodbyeStallsEndsAll) {
  StartStalledCaller();
  DoorInfo.ExitLine1Color = 9;
  DoorInfo.ExitLine1 = std::string(4000, 'g');
  DoorInfo.ExitLine2 = std::string(4000, 'h');
  DoorInfo.ExitLine2Color = 9;
  EXPECT_EQ(RunUntilEnd([] { DoorExit(); }), 0);
  EXPECT_TRUE(OutputDropped());
  EXPECT_LT(Elapsed(), 10);
  EXPECT_TRUE(ScreenContains(std::string(80, 'h')));  // the console still shows it
}

// A line that is slow but moving is no stall: nothing is dropped.
TEST_F(OutputWaitTest, OutputThatFlowsIsNotCut) {
  StartRemoteRun(1, 2400, &stalling_);
  PrintLine(std::string(5000, 'y'), 0, 1, 11);
  EXPECT_FALSE(OutputDropped());
  EXPECT_NE(stalling_.TakeSent().find(std::string(5000, 'y') + "\r\n"), std::string::npos);
}

}  // namespace
