#include "door/dos/wait.h"

#include <gtest/gtest.h>

#include <chrono>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/machine/machine_wake.h"
#include "door/machine/serial_line.h"

namespace {

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyboardClear();
    ClearMachineWake();
    ClockSetManual(12 * 3600);
    start_ = ClockAbsoluteSeconds();
  }
  void TearDown() override {
    KeyboardClear();
    ClearMachineWake();
  }
  double start_ = 0;
};

TEST_F(WaitTest, FrozenClockMovesToTheDeadline) {
  WaitForEvent(start_ + 90);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_ + 90);
}

TEST_F(WaitTest, FrozenClockMovesToATimedKeyBeforeTheDeadline) {
  KeyboardPushAt(start_ + 30, "k");
  WaitForEvent(start_ + 90);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_ + 30);
  EXPECT_EQ(KeyboardRead(), "k");
}

TEST_F(WaitTest, FrozenClockWithoutDeadlineMovesToTheNextTimedKey) {
  KeyboardPushAt(start_ + 400, "k");
  WaitForEvent(0);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_ + 400);
}

TEST_F(WaitTest, FrozenClockWithNothingToWaitForReturnsAtOnce) {
  WaitForEvent(0);
  WaitForEvent(start_ - 5);  // a deadline already passed
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_);
}

TEST_F(WaitTest, APushedKeyOrARaisedWakeReturnsWithoutMovingTheClock) {
  KeyboardPush("x");
  WaitForEvent(start_ + 60);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_);
  KeyboardClear();

  RaiseMachineWake();
  WaitForEvent(start_ + 60);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_);
  // The wake was taken: the next wait goes on to its deadline.
  WaitForEvent(start_ + 60);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_ + 60);
}

TEST_F(WaitTest, AWakeRaisedOnEveryPassCannotHoldAFrozenClockStill) {
  int passes = 0;
  while (ClockAbsoluteSeconds() < start_ + 60 && passes < 10) {
    RaiseMachineWake();  // as a loop whose modem-status read raises an interrupt
    WaitForEvent(start_ + 60);
    ++passes;
  }
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_ + 60);
  EXPECT_EQ(passes, 2);
}

// A pause reads no keys: a waiting key must not make it return (and spin).
// A line that counts the halts it hears of.
class HaltCountingLine : public SerialLine {
 public:
  void Attach(UartLineEvents*) override {}
  bool Send(uint8_t) override { return true; }
  void Configure(uint16_t, uint8_t) override {}
  void SetModemOutputs(uint8_t) override {}
  uint8_t ModemInputs() override { return 0; }
  void TaskHalting() override { ++halts; }
  int halts = 0;
};

// Every wait halts the machine first, so a line that gathers output writes it
// before the door sleeps: with a key waiting, with a deadline, without one.
TEST_F(WaitTest, EveryWaitHaltsTheMachineFirst) {
  HaltCountingLine line;
  AddHaltingLine(&line);
  WaitForEvent(start_ + 5);
  WaitForLineEvent(start_ + 10);
  KeyboardPush("x");
  WaitForEvent(0);
  RemoveHaltingLine(&line);
  EXPECT_EQ(line.halts, 3);
  MachineHalting();  // removed: it hears nothing more
  EXPECT_EQ(line.halts, 3);
}

TEST_F(WaitTest, LineWaitIgnoresWaitingAndTimedKeys) {
  KeyboardPush("x");
  KeyboardPushAt(start_ + 10, "y");
  WaitForLineEvent(start_ + 60);
  EXPECT_DOUBLE_EQ(ClockAbsoluteSeconds(), start_ + 60);
  EXPECT_EQ(KeyboardRead(), "x");
  EXPECT_EQ(KeyboardRead(), "y");
}

TEST_F(WaitTest, RunningLineWaitSleepsWhileAKeyWaits) {
  ASSERT_TRUE(ClockSet("10:00:00*100"));
  KeyboardPush("x");
  double deadline = ClockAbsoluteSeconds() + 20;  // 0.2 real seconds
  int passes = 0;
  while (ClockAbsoluteSeconds() < deadline) {
    WaitForLineEvent(deadline);
    ++passes;
  }
  EXPECT_LT(passes, 5);
  EXPECT_EQ(KeyboardRead(), "x");
}

TEST_F(WaitTest, RunningClockSleepsUntilTheDeadlineOnTheFastClock) {
  ASSERT_TRUE(ClockSet("10:00:00*100"));
  double deadline = ClockAbsoluteSeconds() + 20;  // 0.2 real seconds
  auto before = std::chrono::steady_clock::now();
  while (ClockAbsoluteSeconds() < deadline) WaitForEvent(deadline);
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_GE(real, 0.15);
  EXPECT_LT(real, 2.0);
}

TEST_F(WaitTest, RunningClockWakesAtOnceOnARaisedWake) {
  ASSERT_TRUE(ClockSet("10:00:00"));
  RaiseMachineWake();
  auto before = std::chrono::steady_clock::now();
  WaitForEvent(ClockAbsoluteSeconds() + 30);
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_LT(real, 1.0);
}

}  // namespace
