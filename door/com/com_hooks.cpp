// The driver's hooks on the program's end: the terminate interrupt (20h), the
// DOS services (21h: program start and end, and the timer-tick vector) and the
// DOS idle interrupt (28h). Each chains to the handler it replaced; the previous
// handler is read before RestoreVectors can put it back, so the request still
// reaches it. A software interrupt enters with interrupts as the caller had
// them, so the hooks' "enable interrupts" has nothing to do here.
#include "door/com/com_hooks.h"

#include "door/com/com_state.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

namespace {

// AX of the two requests the hooks look at whole: set vector 1Ch, and load
// and run a program (AL 0).
constexpr uint16_t SetTimerTickVector = DosSetVector << 8 | TimerTickVector;
constexpr uint16_t ExecProgram = DosExec << 8;

void Chain(InterruptVector previous, CpuRegisters& regs) {
  if (previous) previous(regs);
}

// A terminate request: a child program's end, or the program's own.
void ProgramEnding(ComDriverState& state) {
  if (state.childDepth == 0) {
    RestoreVectors();
    state.terminating = 1;
  } else {
    --state.childDepth;
  }
}

}  // namespace

void RestoreVectors() {
  ComDriverState& state = ComState();
  for (int index : {1, 0}) {
    PortState& port = state.ports[index];
    if (!port.vectorSaved) continue;
    SetVector(PortVector[index], port.savedVector);
    port.vectorSaved = false;
  }
  if (!state.systemVectorsSaved) return;
  state.terminating = 1;
  SetVector(TimerTickVector, state.savedTick);
  SetVector(TerminateVector, state.savedTerminate);
  SetVector(DosIdleVector, state.savedIdle);
  SetVector(DosServiceVector, state.savedDos);
  state.systemVectorsSaved = false;
}

void ComTerminateHook(CpuRegisters& regs) {
  ComDriverState& state = ComState();
  InterruptVector previous = state.savedTerminate;
  if (state.childDepth > 0)
    --state.childDepth;
  else
    RestoreVectors();
  Chain(previous, regs);
}

void ComDosServiceHook(CpuRegisters& regs) {
  ComDriverState& state = ComState();
  InterruptVector previous = state.savedDos;
  if (regs.ax == SetTimerTickVector) {
    // The tick handler stays in place whatever else in the program asks for it.
    if (state.childDepth == 0 && !state.terminating) {
      regs.carry = false;
      return;
    }
  } else if (regs.ax == ExecProgram) {
    ++state.childDepth;
  } else if (regs.ah() == DosTerminateWithCode || regs.ah() == DosTerminateOld) {
    ProgramEnding(state);
  }
  Chain(previous, regs);
}

void ComIdleHook(CpuRegisters& regs) { Chain(ComState().savedIdle, regs); }
