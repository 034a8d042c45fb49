// The driver's hooks on the program's end, against a small DOS kernel of the
// test's own on 21h and 20h: requests pass on, the timer-tick vector stays
// the driver's while the program runs, child programs are told apart, and
// every vector is back after the program's terminate request.
#include <vector>

#include "door/com/com_test_fixture.h"

namespace {

struct KernelLog {
  std::vector<uint16_t> requests;  // AX of each 21h request that reached DOS
  int terminates = 0;              // 20h requests that reached DOS
  int ticks = 0, idles = 0, others = 0;
};
KernelLog kernel;

void FakeTick(CpuRegisters&) { ++kernel.ticks; }
void FakeIdle(CpuRegisters&) { ++kernel.idles; }
void OtherTick(CpuRegisters&) { ++kernel.others; }

// DX names a handler for function 25h.
constexpr InterruptVector handlersByNumber[] = {nullptr, OtherTick};

void FakeDos(CpuRegisters& regs) {
  kernel.requests.push_back(regs.ax);
  regs.carry = false;
  if (regs.ah() == 0x25 && regs.dx < 2) SetVector(regs.al(), handlersByNumber[regs.dx]);
  if (regs.ah() == 0x4B) regs.carry = true;  // this DOS starts nothing
}

void FakeTerminate(CpuRegisters&) { ++kernel.terminates; }

class ComHooksTest : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    kernel = KernelLog{};
    SetVector(0x21, FakeDos);
    SetVector(0x20, FakeTerminate);
    SetVector(0x1C, FakeTick);
    SetVector(0x28, FakeIdle);
    SetVector(0x0C, nullptr);
  }

  static CpuRegisters Dos(uint16_t ax, uint16_t dx = 0) {
    CpuRegisters regs;
    regs.ax = ax;
    regs.dx = dx;
    regs.carry = true;
    CallInterrupt(0x21, regs);
    return regs;
  }

  static void ExpectVectorsAsBeforeOpen() {
    EXPECT_EQ(GetVector(0x21), FakeDos);
    EXPECT_EQ(GetVector(0x20), FakeTerminate);
    EXPECT_EQ(GetVector(0x1C), FakeTick);
    EXPECT_EQ(GetVector(0x28), FakeIdle);
    EXPECT_EQ(GetVector(0x0C), nullptr);
  }

  static void ExpectHooked() {
    EXPECT_NE(GetVector(0x21), FakeDos);
    EXPECT_NE(GetVector(0x20), FakeTerminate);
    EXPECT_NE(GetVector(0x1C), FakeTick);
    EXPECT_NE(GetVector(0x28), FakeIdle);
  }
};

TEST_F(ComHooksTest, OtherRequestsPassOnUnchanged) {
  SetUpAndOpen();
  CpuRegisters regs = Dos(0x3000);
  EXPECT_EQ(kernel.requests, std::vector<uint16_t>{0x3000});
  EXPECT_FALSE(regs.carry);
  CpuRegisters idle;
  CallInterrupt(0x28, idle);
  EXPECT_EQ(kernel.idles, 1);
}

TEST_F(ComHooksTest, SettingTheTickVectorSucceedsButLeavesTheTickHandler) {
  SetUpAndOpen();
  InterruptVector driverTick = GetVector(0x1C);
  CpuRegisters regs = Dos(0x251C, 1);
  EXPECT_FALSE(regs.carry);
  EXPECT_EQ(GetVector(0x1C), driverTick);
  EXPECT_TRUE(kernel.requests.empty());

  Dos(0x2528, 1);  // any other vector goes through
  EXPECT_EQ(GetVector(0x28), OtherTick);
}

TEST_F(ComHooksTest, TickHandlerCallsThePreviousHandlerFirst) {
  SetUpAndOpen();
  RunTimerTick();
  RunTimerTick();
  EXPECT_EQ(kernel.ticks, 2);
}

TEST_F(ComHooksTest, TerminateRequestPutsEveryVectorBack) {
  struct Row {
    const char* what;
    uint16_t ax;
  };
  for (Row row : {Row{"function 4Ch", 0x4C03}, Row{"function 00h", 0x0000}}) {
    SCOPED_TRACE(row.what);
    ComDriverReset();
    kernel.requests.clear();
    SetUpAndOpen();
    ExpectHooked();
    Dos(row.ax);
    ExpectVectorsAsBeforeOpen();
    EXPECT_EQ(kernel.requests, std::vector<uint16_t>{row.ax});  // DOS still ends the program
  }
}

TEST_F(ComHooksTest, TerminateInterruptPutsEveryVectorBack) {
  SetUpAndOpen();
  CpuRegisters regs;
  CallInterrupt(0x20, regs);
  ExpectVectorsAsBeforeOpen();
  EXPECT_EQ(kernel.terminates, 1);
}

TEST_F(ComHooksTest, VectorsComeBackAlsoAfterThePortWasClosed) {
  SetUpAndOpen();
  int16_t port = 1, status = 99;
  ComClose(port, status);
  ExpectHooked();
  Dos(0x4C00);
  ExpectVectorsAsBeforeOpen();
}

TEST_F(ComHooksTest, AChildProgramsEndIsNotTheDoorsEnd) {
  SetUpAndOpen();
  InterruptVector driverTick = GetVector(0x1C);
  Dos(0x4B00);  // child 1
  Dos(0x4B00);  // child 2, started by child 1
  Dos(0x251C, 1);  // a child may take the tick
  EXPECT_EQ(GetVector(0x1C), OtherTick);
  SetVector(0x1C, driverTick);

  Dos(0x4C00);  // child 2 ends
  CpuRegisters regs;
  CallInterrupt(0x20, regs);  // child 1 ends
  ExpectHooked();
  EXPECT_EQ(kernel.terminates, 1);

  kernel.requests.clear();
  Dos(0x251C, 1);  // the door again: refused quietly
  EXPECT_EQ(GetVector(0x1C), driverTick);
  EXPECT_TRUE(kernel.requests.empty());

  Dos(0x4C00);  // the door ends
  ExpectVectorsAsBeforeOpen();
}

TEST_F(ComHooksTest, ReopenAfterTerminateHooksAgain) {
  SetUpAndOpen();
  Dos(0x4C00);
  ExpectVectorsAsBeforeOpen();
  EXPECT_EQ(SetBuffers(), -1);  // the end left the port open
  int16_t port = 1, status = 99;
  ComClose(port, status);
  ASSERT_EQ(SetBuffers(), 0);
  ASSERT_EQ(Open(), 0);
  ExpectHooked();
  line.Type("x");
  EXPECT_EQ(ReadAll(), "x");
}

}  // namespace
