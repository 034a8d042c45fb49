// A run that loses its caller or its time ends through the door's exit: a lost
// carrier or a hang-up signal, while sending, reading or pausing, and the time
// running out, each end the run once with the exit's texts.
#include <signal.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "door/dos/clock.h"
#include "door/dos/signals.h"
#include "door/run/door_run_test_fixture.h"
#include "door/terminal/carrier.h"
#include "door/terminal/delay.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"
#include "door/terminal/send_remote.h"

namespace {

using RemoteTest = KitWithExitTest;
using TimeLeftTest = KitWithExitTest;

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// A line whose carrier goes when the n-th byte has been sent.
class CarrierGoesAfter : public SimulatedLine {
 public:
  explicit CarrierGoesAfter(int bytes) : left_(bytes) {}
  bool Send(uint8_t byte) override {
    bool taken = SimulatedLine::Send(byte);
    if (--left_ == 0) SetCarrier(false);
    return taken;
  }

 private:
  int left_;
};

void ExpectCarrierDroppedMessage() {
  auto [row, column] = KitTest::FindOnScreen("Carrier Dropped...");
  ASSERT_NE(row, 0) << KitTest::ScreenText();
  EXPECT_EQ(KitTest::CellColour(row, column), 12);
  EXPECT_EQ(KitTest::ScreenRowTrimmed(row - 1), "");  // after an empty line
  EXPECT_EQ(DoorInfo.BaudRate, 1);
  EXPECT_EQ(DoorInfo.Run, RunState::Exiting);
}

TEST_F(RemoteTest, CarrierGoneBeforeAPrintLine) {
  StartRemoteRun(1);
  PrintLine("before", 0, 1, 7);
  CallerReceived();
  line.SetCarrier(false);
  int code = RunUntilEnd([] { PrintLine("never shown", 0, 1, 14); });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(ScreenContains("never shown"));
  EXPECT_EQ(CallerReceived(), "");
  ExpectCarrierDroppedMessage();
  EXPECT_EQ(ProgramEnds(), 1);
}

class CarrierDropTest : public KitWithExitTest {
 protected:
  CarrierGoesAfter dropping{7};  // the colour sequence ESC "[0;37m" gets through
};

TEST_F(CarrierDropTest, CarrierGoneAfterTheLocalText) {
  StartRemoteRun(1, 2400, &dropping);
  int code = RunUntilEnd([] { PrintLine("shown locally", 0, 1, 7); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dropping.TakeSent(), "\x1b[0;37m");
  EXPECT_EQ(ScreenRowTrimmed(1), "shown locally");
  ExpectCarrierDroppedMessage();
}

// A line that never takes a byte: output stays pending until the carrier goes.
class StalledLine : public SimulatedLine {
 public:
  bool Send(uint8_t) override { return false; }
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

class StalledLineTest : public KitWithExitTest {
 protected:
  // On a running clock, wait blocks until another thread drops the carrier half
  // a second later; it must sleep meanwhile and end the run as soon as it goes.
  void ExpectSleepsUntilCarrierGoes(void (*wait)()) {
    StartRemoteRun(1, 2400, &stalled);
    ASSERT_TRUE(ClockSet("12:00:00"));
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    std::thread dropper([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      stalled.SetCarrier(false);
    });
    const int code = RunUntilEnd(wait);
    dropper.join();
    EXPECT_EQ(code, 0);
    ExpectCarrierDroppedMessage();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_LT(ProcessCpuSeconds() - cpuStart, 0.25);  // no spinning
  }

  StalledLine stalled;
};

// More than the send queue holds: the send waits for room.
TEST_F(StalledLineTest, SendingToAStalledLine) {
  ExpectSleepsUntilCarrierGoes([] { SendRemote(std::string(10000, 's')); });
}

TEST_F(StalledLineTest, ALongPause) {
  ExpectSleepsUntilCarrierGoes([] { Delay(600); });
}

TEST_F(RemoteTest, CountingWithoutCarrierEndsTheRun) {
  StartRemoteRun(1);
  line.Type("q");
  line.SetCarrier(false);
  int count = 0;
  EXPECT_EQ(RunUntilEnd([&] { RemoteCharCount(count); }), 0);
  ExpectCarrierDroppedMessage();
}

TEST_F(RemoteTest, ReadingACharacterWithoutCarrierEndsTheRun) {
  StartRemoteRun(1);
  line.Type("q");
  line.SetCarrier(false);
  std::string character;
  EXPECT_EQ(RunUntilEnd([&] { ReadRemoteChar(character); }), 0);
  ExpectCarrierDroppedMessage();
  line.SetCarrier(true);
}

TEST_F(RemoteTest, DelayEndsTheRunWhenTheCarrierGoes) {
  StartRemoteRun(1);
  line.SetCarrier(false);
  const double start = ClockAbsoluteSeconds();
  EXPECT_EQ(RunUntilEnd([] { Delay(30); }), 0);
  ExpectCarrierDroppedMessage();
  EXPECT_LT(ClockAbsoluteSeconds() - start, 30);
  line.SetCarrier(true);
}

TEST_F(RemoteTest, HangupSignalEndsEvenALocalRunOnce) {
  StartLocalRun();
  raise(SIGHUP);
  ASSERT_TRUE(HangupSignalled());
  EXPECT_EQ(RunUntilEnd([] { Delay(5); }), 0);
  ExpectCarrierDroppedMessage();
  EXPECT_EQ(ProgramEnds(), 1);
  // Once the exit runs, its own pauses go on.
  EXPECT_EQ(RunUntilEnd([] { CheckHangupSignal(); }), KitReturned);
}

TEST_F(RemoteTest, HangupSignalCountsAsLostCarrierInARemoteRun) {
  StartRemoteRun(1);
  raise(SIGTERM);
  int status = -1;
  CarrierStatus(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RunUntilEnd([] { PrintLine("x", 0, 0, 7); }), 0);
  ExpectCarrierDroppedMessage();
  EXPECT_EQ(CallerReceived(), "");
}

TEST_F(TimeLeftTest, TimeUpEndsTheRunOnce) {
  StartRemoteRun(1);
  DoorInfo.ExitLine1Color = 0;  // the standard good-bye, shown through PrintLine
  DoorInfo.TimeUpMinute = 12 * 60;
  const int code = RunUntilEnd([] { PrintLine("last line", 0, 1, 7); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ProgramEnds(), 1);
  const std::string screen = ScreenText();
  EXPECT_EQ(Occurrences(screen, "Sorry, but your time is up!"), 1);
  EXPECT_TRUE(ScreenContains("Click!"));
  EXPECT_GE(DoorInfo.Run, RunState::TimeUp);
  const std::string received = CallerReceived();
  EXPECT_EQ(Occurrences(received, "Sorry, but your time is up!"), 1);
  EXPECT_NE(received.find("Sorry, but your time is up!\a\r\n"), std::string::npos);
}

// The door log's fixture: a fixed day, frozen.
class DoorLogTest : public KitWithExitTest {
 protected:
  void SetUp() override {
    KitWithExitTest::SetUp();
    ASSERT_TRUE(ClockSet("2026-03-14T09:00:05"));
    ClockSetManual(9 * 3600 + 5);  // frozen on that day
    DoorInfo.TimeUpMinute = 10 * 60;
  }
};

TEST_F(DoorLogTest, ACarrierLostDuringTheGoodbyeOfAQuitIsNoFault) {
  StartRemoteRun(1);
  DoorInfo.ExitLine1 = "Good-bye";
  DoorInfo.ExitLine1Color = 10;
  line.SetCarrier(false);
  EXPECT_EQ(RunUntilEnd([] { DoorExit(); }), 0);
  EXPECT_TRUE(ScreenContains("Carrier Dropped..."));  // the loss was seen
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{});
}

}  // namespace
