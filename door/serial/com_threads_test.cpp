// The driver under real concurrency: bytes arriving on another thread while the
// task reads and writes, with the real 18.2 Hz tick running too; and the tick
// source's start and stop.
#include <atomic>
#include <chrono>
#include <thread>

#include "door/serial/com_test_fixture.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> ticksSeen{0};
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

TEST_F(ComThreadsTest, TickSourceRunsWhileAPortIsOpenAndStopsAfterTheLastClose) {
  SetTickSourceEnabled(true);
  ticksSeen = 0;
  SetVector(0x1C, CountTick);
  SetUpAndOpen();
  // Output keeps the tick going while it lasts.
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (ticksSeen < 5 && std::chrono::steady_clock::now() < deadline) {
    Write(std::string(16, 'x'));
    line.TakeSent();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(ticksSeen, 5);

  int16_t port = 1, status = 99;
  ComClose(port, status);
  EXPECT_FALSE(TickSourceRunning());
  int after = ticksSeen;
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(ticksSeen, after);
}

// On a quiet line the source sleeps after two empty ticks; the next change
// wakes it, and the ticks it slept through reach the handlers (the previous
// one's count here, the watchdog's pass that sees the carrier gone) as if it
// had ticked all along.
TEST_F(ComThreadsTest, TickSleepsOnAQuietLineAndCatchesUpAtTheNextChange) {
  SetTickSourceEnabled(true);
  ticksSeen = 0;
  SetVector(0x1C, CountTick);
  SetUpAndOpen();
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!TickSourceAsleep() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(TickSourceAsleep());
  const auto asleepSince = std::chrono::steady_clock::now();
  const int before = ticksSeen;
  EXPECT_LE(before, 3) << "two quiet ticks, and one more on a slow machine";
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(ticksSeen, before) << "no tick while asleep";

  // The watchdog keeps the carrier current without any interrupt from the line.
  // The slept-through ticks are replayed in order after the change, so the
  // carrier can be seen gone before the last of them has been counted: wait for
  // both, and bound the count by the time before and after.
  constexpr auto tickPeriod = std::chrono::nanoseconds(54925493);
  line.HoldInterrupts(true);
  line.SetCarrier(false);
  const int dueAtChange =
      static_cast<int>((std::chrono::steady_clock::now() - asleepSince) / tickPeriod);
  deadline = std::chrono::steady_clock::now() + 3s;
  while ((Carrier() != 0 || ticksSeen - before < dueAtChange - 1) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(Carrier(), 0);
  const int dueNow =
      static_cast<int>((std::chrono::steady_clock::now() - asleepSince) / tickPeriod);
  EXPECT_GE(ticksSeen - before, dueAtChange - 1) << "the ticks slept through are delivered";
  EXPECT_LE(ticksSeen - before, dueNow + 2);
  line.HoldInterrupts(false);
}

TEST_F(ComThreadsTest, SwitchedOffSourceNeverStarts) {
  SetUpAndOpen();  // the fixture's InstallUart switched it off
  EXPECT_FALSE(TickSourceRunning());
}

}  // namespace
