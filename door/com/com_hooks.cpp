// The driver's hooks on the program's end: the terminate interrupt (20h), the
// DOS services (21h: program start and end, and the timer-tick vector) and the
// DOS idle interrupt (28h). Each chains to the handler it replaced; the previous
// handler is read before RestoreVectors can put it back, so the request still
// reaches it. A software interrupt enters with interrupts as the caller had
// them, so the hooks' "enable interrupts" has nothing to do here.
#include "door/com/com_service.h"
#include "door/com/com_state.h"
#include "door/machine/low_memory.h"

namespace {

constexpr uint16_t ExecProgram = 0x4B00;
constexpr uint8_t TerminateOld = 0x00;
constexpr uint8_t TerminateWithCode = 0x4C;
constexpr uint16_t SetTimerTickVector = 0x251C;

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
  } else if (regs.ah() == TerminateWithCode || regs.ah() == TerminateOld) {
    ProgramEnding(state);
  }
  Chain(previous, regs);
}

void ComIdleHook(CpuRegisters& regs) { Chain(ComState().savedIdle, regs); }
