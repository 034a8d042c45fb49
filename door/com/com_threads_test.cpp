// The driver under real concurrency: bytes arriving on another thread while the
// task reads and writes, with the real 18.2 Hz tick running too; and the tick
// source's start and stop.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "door/com/com_test_fixture.h"
#include "door/machine/tick_source.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> ticksSeen{0};
std::atomic<pid_t> signalTakenBy{0};
void RecordSignalTaker(int) { signalTakenBy = gettid(); }
void CountTick(CpuRegisters&) { ++ticksSeen; }

char Expected(size_t i) { return static_cast<char>(i * 7 % 251); }

class ComThreadsTest : public ComTest {
 protected:
  void TearDown() override {
    SetTickSourceEnabled(false);
    ComTest::TearDown();
  }
};

TEST_F(ComThreadsTest, BytesFedFromAnotherThreadArriveInOrderWhileTheTaskWrites) {
  constexpr size_t Total = 40000;
  constexpr size_t InFlight = 2000;  // the caller never gets this far ahead
  SetTickSourceEnabled(true);
  SetUpAndOpen();
  ASSERT_TRUE(TickSourceRunning());

  std::atomic<size_t> consumed{0};
  std::atomic<bool> giveUp{false};
  std::thread caller([&] {
    size_t fed = 0;
    while (fed < Total && !giveUp) {
      if (fed - consumed.load() >= InFlight) {
        std::this_thread::yield();
        continue;
      }
      std::string chunk;
      for (int i = 0; i < 37 && fed < Total; ++i) chunk += Expected(fed++);
      line.Type(chunk);
    }
  });

  std::string received;
  size_t written = 0;
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (received.size() < Total && std::chrono::steady_clock::now() < deadline) {
    received += ReadAll();
    consumed = received.size();
    if (Pending() < 4000 && Write("ack\r\n") == 0) written += 5;
  }
  giveUp = true;
  caller.join();
  received += ReadAll();

  ASSERT_EQ(received.size(), Total);
  size_t wrong = 0;
  for (size_t i = 0; i < Total; ++i) wrong += received[i] != Expected(i);
  EXPECT_EQ(wrong, 0u);
  deadline = std::chrono::steady_clock::now() + 5s;
  while (Pending() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  std::string sent = line.TakeSent();
  EXPECT_EQ(sent.size(), written);
  EXPECT_EQ(sent.substr(0, 5), "ack\r\n");
}

// The tick source on a clock of the test's own: a tick is due each period the
// test moves the clock on, and nothing else makes one.
class TickClockTest : public ComThreadsTest {
 protected:
  static constexpr auto TickPeriod = std::chrono::nanoseconds(54925493);

  void SetUp() override {
    ComThreadsTest::SetUp();
    clockNow = std::chrono::steady_clock::time_point(1h);
    SetTickClock([] { return clockNow.load(); });
    ticksSeen = 0;
    SetVector(0x1C, CountTick);
    SetTickSourceEnabled(true);
  }
  void TearDown() override {
    ComThreadsTest::TearDown();  // stops the source before its clock goes
    SetTickClock(nullptr);
  }

  // Periods of the test's clock since the port opened.
  int periods = 0;
  void MoveClock(int by) {
    clockNow = clockNow.load() + by * TickPeriod;
    periods += by;
    TickClockMoved();
  }
  // Waits for what a tick thread does on its own: true once done() holds.
  template <typename Done>
  static bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    return done();
  }

  // Period by period until the source sleeps on the quiet line.
  void TickUntilAsleep() {
    while (!TickSourceAsleep() && periods < 10) {
      MoveClock(1);
      ASSERT_TRUE(WaitFor([&] { return ticksSeen == periods || TickSourceAsleep(); }));
    }
    ASSERT_TRUE(TickSourceAsleep());
  }

  // What the door's task does between the end of a wait and the next, on a
  // thread of its own; waits: it halts to wait again at the end.
  template <typename Work>
  static void AsTaskRun(bool waits, Work work) {
    std::thread task([&] {
      TickSourceTaskRuns();
      MachineWoke(nullptr, 0);
      work();
      if (waits) {
        pollfd lent[2];
        MachineHalting(lent, 2);
        TickSourceTaskWaits();
      }
    });
    task.join();
  }

  static inline std::atomic<std::chrono::steady_clock::time_point> clockNow{};
};

// Hears the machine's ticks as a line does (a lent line gives its lease back
// after two ticks of a task that runs without waiting).
struct TickHearingLine : SerialLine {
  void Attach(UartLineEvents*) override {}
  bool Send(uint8_t) override { return true; }
  void Configure(uint16_t, uint8_t) override {}
  void SetModemOutputs(uint8_t) override {}
  uint8_t ModemInputs() override { return 0; }
  void Ticked() override { ++ticks; }
  std::atomic<int> ticks{0};
};

// A signal to the process (a hang-up, the console's resize) is the task's,
// whose wait it wakes, whether the tick runs or sleeps: while the task holds
// it back, the tick thread leaves it pending, and the task takes it as soon as
// it lets it in.
TEST_F(TickClockTest, ASignalToTheProcessIsTheTasksWhileTheTickRunsOrSleeps) {
  SetUpAndOpen();
  struct sigaction record {}, before {};
  record.sa_handler = RecordSignalTaker;
  sigemptyset(&record.sa_mask);
  sigaction(SIGUSR1, &record, &before);
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  for (const bool asleep : {false, true}) {
    if (asleep) TickUntilAsleep();
    ASSERT_EQ(TickSourceAsleep(), asleep);
    pthread_sigmask(SIG_BLOCK, &usr1, &old);
    signalTakenBy = 0;
    kill(getpid(), SIGUSR1);
    // Another thread that took it would run the handler at once.
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (signalTakenBy == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    EXPECT_EQ(signalTakenBy.load(), 0) << (asleep ? "asleep" : "ticking");
    pthread_sigmask(SIG_SETMASK, &old, nullptr);  // pending: delivered here
    EXPECT_EQ(signalTakenBy.load(), gettid()) << (asleep ? "asleep" : "ticking");
  }
  sigaction(SIGUSR1, &before, nullptr);
}

TEST_F(TickClockTest, TicksWhileAPortIsOpenAndStopsAfterTheLastClose) {
  SetUpAndOpen();
  ASSERT_TRUE(TickSourceRunning());
  // Output keeps the tick going while it lasts: one tick for each period.
  for (int tick = 1; tick <= 5; ++tick) {
    Write(std::string(16, 'x'));
    line.TakeSent();
    MoveClock(1);
    ASSERT_TRUE(WaitFor([&] { return ticksSeen == tick; })) << "tick " << tick;
  }

  int16_t port = 1, status = 99;
  ComClose(port, status);
  EXPECT_FALSE(TickSourceRunning());
  MoveClock(10);
  EXPECT_EQ(ticksSeen, 5) << "no tick after the last close";
}

// On a quiet line the source sleeps after two empty ticks; the next change
// wakes it, and the ticks it slept through reach the handlers (the previous
// one's count here, the watchdog's pass that sees the carrier gone) as if it
// had ticked all along.
TEST_F(TickClockTest, SleepsOnAQuietLineAndCatchesUpAtTheNextChange) {
  SetUpAndOpen();
  // Period by period until the source sleeps; once asleep, a period passes
  // without a tick.
  while (!TickSourceAsleep() && periods < 10) {
    MoveClock(1);
    ASSERT_TRUE(WaitFor([&] { return ticksSeen == periods || TickSourceAsleep(); }));
  }
  ASSERT_TRUE(TickSourceAsleep());
  EXPECT_EQ(ticksSeen, 2) << "two quiet ticks, then sleep";

  MoveClock(10);
  EXPECT_TRUE(TickSourceAsleep());
  EXPECT_EQ(ticksSeen, 2) << "no tick while asleep";

  // The watchdog keeps the carrier current without any interrupt from the line.
  line.HoldInterrupts(true);
  line.SetCarrier(false);
  ASSERT_TRUE(WaitFor([] { return !TickSourceAsleep(); })) << "the change wakes the source";
  EXPECT_EQ(ticksSeen, 2) << "the change is handled first; the ticks wait for the next tick's time";
  EXPECT_EQ(Carrier(), 1) << "no tick has run the watchdog yet";

  // At the next tick's time every tick due since the port opened has run.
  MoveClock(1);
  ASSERT_TRUE(WaitFor([&] { return ticksSeen == periods; })) << ticksSeen << " of " << periods;
  EXPECT_EQ(Carrier(), 0);
  line.HoldInterrupts(false);
  int16_t port = 1, status = 99;
  ComClose(port, status);
  EXPECT_EQ(ticksSeen, periods) << "no tick beyond those due";
}

// The door's round: a key arrives while the source sleeps, and the task reads
// it, echoes it and waits again. The source sleeps on (unless the task took a
// tick's length for it), and the ticks it slept through are all delivered at
// the next change from elsewhere, as after any sleep.
TEST_F(TickClockTest, TicksSleptThroughStayOwedAcrossAKeyTheTaskAnswers) {
  SetUpAndOpen();
  TickUntilAsleep();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    MoveClock(7);
    std::string echoed;
    bool withinATick = false;
    AsTaskRun(true, [&] {
      const auto start = std::chrono::steady_clock::now();
      line.Type("k");
      echoed = ReadAll();
      Write(echoed);
      withinATick = std::chrono::steady_clock::now() - start < TickPeriod;
    });
    EXPECT_EQ(echoed, "k");
    EXPECT_EQ(line.TakeSent(), "k");
    if (withinATick) {
      EXPECT_TRUE(TickSourceAsleep()) << "a key answered within a tick";
    }
    EXPECT_LT(ticksSeen, periods);
  }
  line.Type("j");  // the caller's next key, read by another thread
  ASSERT_TRUE(WaitFor([] { return !TickSourceAsleep(); }));
  MoveClock(1);
  ASSERT_TRUE(WaitFor([&] { return ticksSeen == periods; })) << ticksSeen << " of " << periods;
  EXPECT_EQ(ReadAll(), "j");
  int16_t port = 1, status = 99;
  ComClose(port, status);
  EXPECT_EQ(ticksSeen, periods) << "no tick beyond those due";
}

// A task that changes a device and runs on without waiting is woken for by
// the source's timer a tick later, and ticked from then on: the ticks due are
// delivered, the watchdog sees a carrier drop whose interrupt never came, and
// the lines hear the ticks of the running task.
TEST_F(TickClockTest, ATaskThatRunsOnWithoutWaitingIsTickedAndWatched) {
  SetUpAndOpen();
  TickHearingLine hearing;
  AddHaltingLine(&hearing);
  TickUntilAsleep();
  MoveClock(5);
  line.HoldInterrupts(true);
  AsTaskRun(false, [&] { line.SetCarrier(false); });  // and the task runs on
  EXPECT_EQ(Carrier(), 1) << "no tick has run the watchdog yet";
  ASSERT_TRUE(WaitFor([] { return !TickSourceAsleep(); })) << "the timer wakes the source";
  const int heard = hearing.ticks;
  MoveClock(1);
  ASSERT_TRUE(WaitFor([&] { return ticksSeen == periods; })) << ticksSeen << " of " << periods;
  EXPECT_TRUE(WaitFor([] { return Carrier() == 0; })) << "the watchdog's pass";
  MoveClock(1);
  ASSERT_TRUE(WaitFor([&] { return ticksSeen == periods; }));
  EXPECT_GE(hearing.ticks - heard, 2) << "the lines hear the running task's ticks";
  line.HoldInterrupts(false);
  RemoveHaltingLine(&hearing);
  int16_t port = 1, status = 99;
  ComClose(port, status);
}

TEST_F(ComThreadsTest, SwitchedOffSourceNeverStarts) {
  SetUpAndOpen();  // the fixture's InstallUart switched it off
  EXPECT_FALSE(TickSourceRunning());
}

}  // namespace
