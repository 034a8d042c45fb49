// The machine under the driver: vectors and software interrupts, the
// interrupt flag as one lock with deferred delivery, the 8259's mask, the I/O
// bus and the wake event.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "door/machine/interrupts.h"
#include "door/machine/io_bus.h"
#include "door/machine/low_memory.h"
#include "door/machine/machine_wake.h"

namespace {

using namespace std::chrono_literals;

// Vectors no driver or DOS code uses.
constexpr uint8_t SoftVector = 0x60;
constexpr uint8_t HardVector = 0x61;
constexpr int TestIrq = 5;  // vector 0Dh, masked by the BIOS mask
constexpr uint8_t TestIrqVector = 0x0D;

std::atomic<int> runs{0};
std::atomic<bool> sawHandlerMark{false};

void CountingHandler(CpuRegisters& regs) {
  ++runs;
  regs.bx = 0x1234;
  sawHandlerMark = InInterruptHandler();
}

// A handler that finds a device changed (a byte taken, say).
void ChangingHandler(CpuRegisters&) {
  ++runs;
  NoteDeviceActivity();
}

// Disabling and enabling inside a handler must not let go of the lock.
void TogglingHandler(CpuRegisters&) {
  EnableInterrupts();
  DisableInterrupts();
  EnableInterrupts();
  ++runs;
  sawHandlerMark = InInterruptHandler() && InterruptsHeldHere();
}

bool WakeRaised() {
  pollfd fd{MachineWakeFd(), POLLIN, 0};
  return poll(&fd, 1, 0) == 1;
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runs = 0;
    sawHandlerMark = false;
    ClearMachineWake();
  }
  void TearDown() override {
    SetVector(SoftVector, nullptr);
    SetVector(HardVector, nullptr);
    SetVector(TestIrqVector, nullptr);
    OutPort(0x21, 0xB8);
  }
};

TEST_F(MachineTest, SoftwareInterruptRunsTheVectorsHandler) {
  SetVector(SoftVector, CountingHandler);
  EXPECT_EQ(GetVector(SoftVector), CountingHandler);
  CpuRegisters regs;
  CallInterrupt(SoftVector, regs);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(regs.bx, 0x1234);
  EXPECT_FALSE(sawHandlerMark);  // a software interrupt is no hardware handler

  SetVector(SoftVector, nullptr);
  CpuRegisters untouched;
  CallInterrupt(SoftVector, untouched);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(untouched.bx, 0);
}

TEST_F(MachineTest, HardwareInterruptRunsMarked) {
  SetVector(HardVector, CountingHandler);
  DeliverHardwareInterrupt(HardVector);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(sawHandlerMark);
  EXPECT_FALSE(InInterruptHandler());
}

// The task wakes for what a handler changed, not for every interrupt: a
// watchdog pass on a quiet line must not wake it 18 times a second.
TEST_F(MachineTest, OnlyAHandlerThatChangedADeviceRaisesTheWakeEvent) {
  SetVector(HardVector, CountingHandler);
  DeliverHardwareInterrupt(HardVector);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(WakeRaised());
  SetVector(HardVector, nullptr);
  DeliverHardwareInterrupt(HardVector);
  EXPECT_FALSE(WakeRaised()) << "an empty vector does nothing";

  NoteDeviceActivity();  // a change at task level is no handler's
  SetVector(HardVector, CountingHandler);
  DeliverHardwareInterrupt(HardVector);
  EXPECT_FALSE(WakeRaised());

  SetVector(HardVector, ChangingHandler);
  DeliverHardwareInterrupt(HardVector);
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(WakeRaised());
  ClearMachineWake();
  EXPECT_FALSE(WakeRaised());
}

// Wakes raised while the task is busy (long output raises one per byte sent)
// are one wake for it: its clear takes them all, so it does not wake again for
// what it has already looked at, and the next raise after the clear wakes it.
TEST_F(MachineTest, WakesRaisedWhileBusyAreOneWakeAndTheNextAfterAClearWakesAgain) {
  for (int i = 0; i < 3; ++i) RaiseMachineWake();
  EXPECT_TRUE(WakeRaised());
  ClearMachineWake();
  EXPECT_FALSE(WakeRaised()) << "one clear takes every wake before it";
  RaiseMachineWake();
  EXPECT_TRUE(WakeRaised());
  ClearMachineWake();
  ClearMachineWake();  // a clear of a clear event changes nothing
  EXPECT_FALSE(WakeRaised());
  SetVector(HardVector, ChangingHandler);
  DeliverHardwareInterrupt(HardVector);
  EXPECT_TRUE(WakeRaised());
}

TEST_F(MachineTest, InterruptWhileDisabledRunsAtTheOutermostEnable) {
  SetVector(HardVector, CountingHandler);
  DisableInterrupts();
  DisableInterrupts();
  EXPECT_TRUE(InterruptsHeldHere());
  DeliverHardwareInterrupt(HardVector);
  EXPECT_EQ(runs, 0);
  EnableInterrupts();
  EXPECT_EQ(runs, 0);
  EnableInterrupts();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(InterruptsHeldHere());
  EnableInterrupts();  // one too many changes nothing
  DeliverHardwareInterrupt(HardVector);
  EXPECT_EQ(runs, 2);
}

TEST_F(MachineTest, HandlerCannotLetGoOfTheLock) {
  SetVector(HardVector, TogglingHandler);
  DeliverHardwareInterrupt(HardVector);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(sawHandlerMark);
}

TEST_F(MachineTest, InterruptFromAnotherThreadWaitsWhileTaskCodeHasThemDisabled) {
  SetVector(HardVector, CountingHandler);
  DisableInterrupts();
  std::thread source([] { DeliverHardwareInterrupt(HardVector); });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(runs, 0);
  EnableInterrupts();
  source.join();
  EXPECT_EQ(runs, 1);
}

TEST_F(MachineTest, MaskedRequestStaysPendingUntilUnmasked) {
  SetVector(TestIrqVector, CountingHandler);
  ASSERT_TRUE(InPort(0x21) & (1 << TestIrq));
  RequestInterrupt(TestIrq);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(InPort(0x20) & (1 << TestIrq), 1 << TestIrq);
  OutPort(0x21, 0xB8 & ~(1 << TestIrq));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(InPort(0x21), 0xB8 & ~(1 << TestIrq));
  EXPECT_EQ(InPort(0x20) & (1 << TestIrq), 0);
  RequestInterrupt(TestIrq);  // unmasked: at once
  EXPECT_EQ(runs, 2);
}

// A request line is a latch: the device's thread posts it and goes on while
// task code has interrupts disabled; the holder runs it when it lets go, on its
// own thread. A request whose line fell again before that is gone.
thread_local bool ranHere = false;
void MarkingHandler(CpuRegisters&) {
  ++runs;
  ranHere = true;
}

TEST_F(MachineTest, RequestFromAnotherThreadIsPostedAndRunByTheHolderAtItsRelease) {
  SetVector(TestIrqVector, MarkingHandler);
  OutPort(0x21, 0xB8 & ~(1 << TestIrq));
  ranHere = false;
  DisableInterrupts();
  std::thread device([] { RequestInterrupt(TestIrq); });
  device.join();  // returned without waiting for the holder
  EXPECT_EQ(runs, 0);
  EnableInterrupts();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ranHere) << "run by the thread that let go";
}

TEST_F(MachineTest, ARequestWithdrawnBeforeItIsTakenNeverRuns) {
  SetVector(TestIrqVector, CountingHandler);
  OutPort(0x21, 0xB8 & ~(1 << TestIrq));
  // A request still raised at the release reaches the 8259 and runs, or under
  // its mask stays latched there until unmasked.
  struct Case {
    bool withdraw, masked;
    int runs;
  } cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 0}, {false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.withdraw << c.masked);
    runs = 0;
    OutPort(0x21, c.masked ? 0xB8 : 0xB8 & ~(1 << TestIrq));
    DisableInterrupts();
    RequestInterrupt(TestIrq);
    if (c.withdraw) WithdrawInterrupt(TestIrq);
    EXPECT_EQ(InPort(0x20) & (1 << TestIrq), c.withdraw ? 0 : 1 << TestIrq);
    EnableInterrupts();
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(InPort(0x20) & (1 << TestIrq), c.masked && !c.withdraw ? 1 << TestIrq : 0);
    OutPort(0x21, 0xB8 & ~(1 << TestIrq));
    EXPECT_EQ(runs, c.withdraw ? 0 : 1);
  }
}

TEST_F(MachineTest, EndOfInterruptIsCounted) {
  uint32_t before = PicEndOfInterruptCount();
  OutPort(0x20, 0x20);
  OutPort(0x20, 0x0B);  // another command is no EOI
  EXPECT_EQ(PicEndOfInterruptCount(), before + 1);
}

TEST_F(MachineTest, BiosTableAndUndecodedPorts) {
  SetBiosComPortBase(3, 0x2E8);
  EXPECT_EQ(BiosComPortBase(3), 0x2E8);
  SetBiosComPortBase(3, 0);
  EXPECT_EQ(BiosComPortBase(4), 0);
  EXPECT_EQ(BiosComPortBase(-1), 0);
  EXPECT_EQ(InPort(0x3E8), 0xFF);
  OutPort(0x3E8, 0x55);  // nobody there: ignored
}

}  // namespace
