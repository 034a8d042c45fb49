// A caller who stops taking output: the line's buffer fills and output waits.
// The run's limits still hold there (time up, the sysop's F8, five minutes
// without a byte taken), the rest is dropped, and the sysop's other keys act
// while keys meant for the next prompt stay queued.
#include <string>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/run/door_exit.h"
#include "door/terminal/input_line.h"
#include "door/terminal/keyboard_timeout.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/lightbar_menu.h"
#include "door/terminal/next_key.h"
#include "door/terminal/output.h"
#include "door/terminal/output_wait.h"
#include "door/terminal/remote.h"
#include "door/terminal/run_end.h"
#include "door/terminal/send_remote.h"

namespace {

// The caller's side stops reading: the UART keeps its byte and the driver's
// queue fills, as when a terminal stops or a connection goes unread.
class StallingLine : public SimulatedLine {
 public:
  bool Send(uint8_t byte) override { return stalled ? false : SimulatedLine::Send(byte); }
  void Attach(UartLineEvents* uart) override {
    events_ = uart;
    SimulatedLine::Attach(uart);
  }
  // The caller reads again: the byte the UART kept goes, then the rest.
  void Resume() {
    stalled = false;
    if (events_) events_->LineTransmitterReady();
  }
  bool stalled = false;

 private:
  UartLineEvents* events_ = nullptr;
};

// The door second at which the run's end began (the sysop's F8, a time-out).
double runEndAt = 0;
void NoteRunEnd() {
  runEndAt = ClockAbsoluteSeconds();
  DoorExit();
}

std::string Extended(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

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
  // The caller reads again; everything the door queued meanwhile, in order.
  std::string ResumeAndTake() {
    stalling_.Resume();
    FinishOutput();
    return stalling_.TakeSent();
  }
  int CallerKeysWaiting() {
    int count = 0;
    RemoteCharCount(count);
    return count;
  }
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

// The sysop's keys act while a send waits for room, not once the line counts as
// stalled: F4 shows on the status row, F8 ends the run at the second it came.
TEST_F(OutputWaitTest, TheSysopsKeysActAtOnceWhileASendWaits) {
  StartStalledCaller();
  SetRunEndHandler(NoteRunEnd);
  KeyboardPushAt(start_ + 1, Extended(ScanF4));
  KeyboardPushAt(start_ + 2, Extended(ScanF8));
  EXPECT_EQ(RunUntilEnd(LongListing), 0);
  EXPECT_TRUE(ScreenContains("Sysop requested you return to PCBoard."));
  EXPECT_LT(runEndAt - start_, 2.5);
  EXPECT_EQ(DoorInfo.PageBell, -1);
  EXPECT_EQ(ScreenRow(24).substr(39, 3), "(B)");
}

// A caller who holds his output is not waited for: the sends queue in order and
// return, his own keys wait, and once he reads he gets everything.
TEST_F(OutputWaitTest, ASendToACallerWhoHoldsHisOutputDoesNotWaitForHim) {
  StartStalledCaller();
  stalling_.Type("k");
  SendRemote("first ");
  EXPECT_LT(Elapsed(), 0.5);
  const double held = Elapsed();
  SendRemote("second");
  EXPECT_EQ(Elapsed(), held);  // known held: no wait at all
  EXPECT_EQ(TakeRemoteKey(), "");
  EXPECT_EQ(ResumeAndTake(), "first second");
  EXPECT_EQ(TakeRemoteKey(), "k");
  EXPECT_FALSE(OutputDropped());
}

// F10 at a prompt while the caller holds his output: the chat runs on the
// console at once; the caller gets all of it when he reads, and his keys typed
// meanwhile wait for the next answer.
TEST_F(OutputWaitTest, AChatAtAPromptDoesNotWaitForACallerWhoHoldsHisOutput) {
  StartStalledCaller();
  stalling_.Type("zz");
  KeyboardPushAt(start_ + 1, Extended(ScanF10));
  KeyboardPushAt(start_ + 2, "hi");
  KeyboardPushAt(start_ + 3, "\x1b");
  KeyboardPushAt(start_ + 4, "ok\r");
  int limit = 0;
  EXPECT_EQ(RunUntilEnd([&] { InputLine("Name? ", 0, limit, 15); }), KitReturned);
  EXPECT_LT(Elapsed(), 5);
  EXPECT_EQ(DoorInfo.InputText, "ok");
  EXPECT_TRUE(ScreenContains("Sysop started chat at 12:00"));
  EXPECT_TRUE(ScreenContains("Sysop ended chat at 12:00:03"));
  const std::string sent = ResumeAndTake();
  const std::size_t chat = sent.find("Sysop started chat at 12:00");
  ASSERT_NE(chat, std::string::npos) << sent;
  const std::size_t typed = sent.find("h\x1b[0;1;32mi", chat);
  const std::size_t ended = sent.find("Sysop ended chat at 12:00:03", chat);
  const std::size_t again = sent.find("Name? ", ended);
  EXPECT_TRUE(typed < ended && ended < again && again != std::string::npos) << sent;
  EXPECT_NE(sent.find("ok\r\n", again), std::string::npos) << sent;
  EXPECT_EQ(CallerKeysWaiting(), 2);
}

// At the menu the same: the chat opens at once, and the menu comes back.
TEST_F(OutputWaitTest, AChatAtTheMenuDoesNotWaitForACallerWhoHoldsHisOutput) {
  StartStalledCaller();
  const std::vector<std::string> items = {"", "One", "Two"};
  std::string prompt = "Pick";
  int choice = 0;
  KeyboardPushAt(start_ + 1, Extended(ScanF10));
  KeyboardPushAt(start_ + 2, "\x1b");
  KeyboardPushAt(start_ + 3, "2");
  EXPECT_EQ(RunUntilEnd([&] { LightbarMenu(items, 0, 9, 2, prompt, 10, choice); }), KitReturned);
  EXPECT_EQ(choice, 2);
  EXPECT_LT(Elapsed(), 5);
  EXPECT_EQ(ScreenRowTrimmed(1), "One");
  const std::string sent = ResumeAndTake();
  const std::size_t ended = sent.find("Sysop ended chat at 12:00:02");
  ASSERT_NE(ended, std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[2J\x1b[H\x1b[0;1;34mOne\r\n", ended), std::string::npos) << sent;
}

// Nor does the menu, which has no keyboard time-out of its own, keep a caller
// who takes nothing for ever: five minutes end the run there too.
TEST_F(OutputWaitTest, FiveMinutesWithoutAByteTakenEndTheRunAtTheMenu) {
  StartStalledCaller();
  const std::vector<std::string> items = {"", "One", "Two"};
  std::string prompt = "Pick";
  int choice = 0;
  EXPECT_EQ(RunUntilEnd([&] { LightbarMenu(items, 0, 9, 2, prompt, 10, choice); }), 0);
  EXPECT_TRUE(ScreenContains(KeyboardExpiredText));
  EXPECT_GE(Elapsed(), 300);
  EXPECT_LT(Elapsed(), 306);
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
