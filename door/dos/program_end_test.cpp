#include "door/dos/program_end.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "door/dos/dos_kernel.h"
#include "door/dos/signals.h"
#include "door/machine/low_memory.h"
#include "door/machine/machine_wake.h"

namespace {

// A test never draws on the host terminal.
DoorSettings Headless() {
  DoorSettings settings;
  settings.console.choice = ConsoleChoice::None;
  return settings;
}

struct Ended {
  int code;
};

// A hook chained on 21h before the kernel, as the serial driver's and the
// exit-code routine's are: it records the requests it sees and may change AL.
InterruptVector previous21 = nullptr;
std::vector<uint16_t> seen;
int replacedCode = -1;

void WatchingHook(CpuRegisters& regs) {
  seen.push_back(regs.ax);
  if (regs.ah() == 0x4C && replacedCode >= 0) regs.ax = 0x4C00 | replacedCode;
  if (previous21) previous21(regs);
}

class ProgramEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PcPlatformStart(Headless());
    SetProgramEndHook([](int code) { throw Ended{code}; });
    seen.clear();
    replacedCode = -1;
    previous21 = GetVector(0x21);
    SetVector(0x21, WatchingHook);
  }
  void TearDown() override {
    SetVector(0x21, previous21);
    SetProgramEndHook(nullptr);
    ForgetHangupSignal();
  }
  static int EndCode(void (*end)()) {
    try {
      end();
    } catch (const Ended& ended) {
      return ended.code;
    }
    return -1;
  }
};

TEST_F(ProgramEndTest, TerminateGoesThroughTheChainedHookFirst) {
  EXPECT_EQ(EndCode([] { DosTerminate(3); }), 3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 0x4C03);
}

TEST_F(ProgramEndTest, AHookThatReplacesTheReturnCodeDecidesTheExitCode) {
  replacedCode = 44;
  EXPECT_EQ(EndCode([] { DosTerminate(300); }), 44);
  EXPECT_EQ(seen.at(0), 0x4C00 | (300 & 0xFF));
}

TEST_F(ProgramEndTest, OldTerminateAndInterrupt20hEndWithCodeZero) {
  EXPECT_EQ(EndCode([] {
              CpuRegisters regs;
              regs.ax = 0x0000;
              CallInterrupt(0x21, regs);
            }),
            0);
  EXPECT_EQ(EndCode([] {
              CpuRegisters regs;
              CallInterrupt(0x20, regs);
            }),
            0);
}

TEST_F(ProgramEndTest, KernelAnswersVersionAndRefusesExec) {
  CpuRegisters version;
  version.ax = 0x3000;
  CallInterrupt(0x21, version);
  EXPECT_EQ(version.al(), 7);
  EXPECT_EQ(version.ah(), 0);

  CpuRegisters exec;
  exec.ax = 0x4B00;
  CallInterrupt(0x21, exec);
  EXPECT_TRUE(exec.carry);
  EXPECT_EQ(exec.ax, 1);
}

void MarkerHandler(CpuRegisters& regs) { regs.si = 0x1234; }

TEST_F(ProgramEndTest, SetAndGetVectorCarryHandlersByHandle) {
  InterruptVector before = GetVector(0x60);
  CpuRegisters set;
  set.ax = 0x2560;
  set.ds = DosHandlerSegment;
  set.dx = DosHandlerHandle(MarkerHandler);
  CallInterrupt(0x21, set);
  EXPECT_FALSE(set.carry);
  EXPECT_EQ(GetVector(0x60), &MarkerHandler);

  CpuRegisters get;
  get.ax = 0x3560;
  CallInterrupt(0x21, get);
  EXPECT_EQ(get.es, DosHandlerSegment);
  EXPECT_EQ(DosHandlerFromHandle(get.bx), &MarkerHandler);
  EXPECT_EQ(DosHandlerFromHandle(0), nullptr);
  EXPECT_EQ(DosHandlerFromHandle(0xFFFF), nullptr);
  SetVector(0x60, before);
}

TEST_F(ProgramEndTest, WithoutAKernelTheEndStillReachesTheHook) {
  SetVector(0x21, nullptr);
  EXPECT_EQ(EndCode([] { DosTerminate(5); }), 5);
}

// The run ends the same way for each; what the log is told is the first that came.
TEST_F(ProgramEndTest, TheFirstSignalSaysWhetherItWasATermination) {
  const struct {
    std::vector<int> raised;
    int termination;
  } cases[] = {
      {{}, 0},
      {{SIGHUP}, 0},
      {{SIGTERM}, SIGTERM},
      {{SIGINT}, SIGINT},
      {{SIGHUP, SIGTERM}, 0},
      {{SIGINT, SIGHUP, SIGTERM}, SIGINT},
  };
  for (const auto& c : cases) {
    ForgetHangupSignal();
    for (int number : c.raised) raise(number);
    EXPECT_EQ(HangupSignalled(), !c.raised.empty()) << c.raised.size();
    EXPECT_EQ(TerminationSignalled(), c.termination) << c.raised.size();
  }
  ForgetHangupSignal();
  EXPECT_EQ(TerminationSignalled(), 0);
  ClearMachineWake();
}

TEST_F(ProgramEndTest, HangupAndTerminationSignalsSetTheFlagAndWake) {
  for (int number : {SIGHUP, SIGTERM}) {
    ForgetHangupSignal();
    ClearMachineWake();
    EXPECT_FALSE(HangupSignalled());
    raise(number);
    EXPECT_TRUE(HangupSignalled()) << number;
    pollfd wake{MachineWakeFd(), POLLIN, 0};
    EXPECT_EQ(poll(&wake, 1, 0), 1) << number;
  }
  ClearMachineWake();
}

TEST(ProgramEndProcessTest, DefaultHookEndsTheProcessWithTheCode) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PcPlatformStart(Headless());
    DosTerminate(0x107);  // only the low byte reaches the parent
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// A signal that comes before the handlers stand waits for them: the door is
// not killed by its default action, and the run sees it once the start is done.
TEST(ProgramEndProcessTest, SignalsBeforeTheHandlersWaitForThem) {
  for (int number : {SIGHUP, SIGTERM, SIGINT}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HoldSignalsUntilHandled();
      raise(number);
      if (HangupSignalled()) _exit(3);  // nothing may act on it before the start
      PcPlatformStart(Headless());
      _exit(HangupSignalled() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << number << " killed the door";
    EXPECT_EQ(WEXITSTATUS(status), 0) << number;
  }
}

}  // namespace
