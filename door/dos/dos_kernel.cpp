// The DOS kernel: the last handler of interrupt 21h (and 20h). It serves the few
// requests a door makes of DOS itself: vectors, the version, and the end of the
// program; it starts no child program.
#include "door/dos/dos_kernel.h"

#include <vector>

#include "door/dos/program_end.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

namespace {

constexpr uint16_t DosErrorInvalidFunction = 1;

// Handlers named by handle: entry 0 is the empty vector.
std::vector<InterruptVector>& HandlerTable() {
  static std::vector<InterruptVector> table{nullptr};
  return table;
}

void Refuse(CpuRegisters& regs, uint16_t error) {
  regs.ax = error;
  regs.carry = true;
}

void DosServices(CpuRegisters& regs) {
  regs.carry = false;
  switch (regs.ah()) {
    case DosTerminateOld:
      DosKernelTerminate(0);
      break;
    case DosTerminateWithCode:
      DosKernelTerminate(regs.al());
      break;
    case DosSetVector:
      SetVector(regs.al(), DosHandlerFromHandle(regs.dx));
      break;
    case DosGetVector:
      regs.es = DosHandlerSegment;
      regs.bx = DosHandlerHandle(GetVector(regs.al()));
      break;
    case DosGetVersion:
      regs.ax = 0x0007;  // 7.0: AL major, AH minor
      regs.bx = 0;
      regs.cx = 0;
      break;
    case DosExec:
      Refuse(regs, DosErrorInvalidFunction);  // the door starts nothing
      break;
    default:
      Refuse(regs, DosErrorInvalidFunction);
  }
}

void ProgramTerminate(CpuRegisters&) { DosKernelTerminate(0); }

void NothingToDo(CpuRegisters&) {}

}  // namespace

uint16_t DosHandlerHandle(InterruptVector handler) {
  auto& table = HandlerTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == handler) return static_cast<uint16_t>(i);
  if (table.size() > 0xFFFF) return 0;
  table.push_back(handler);
  return static_cast<uint16_t>(table.size() - 1);
}

InterruptVector DosHandlerFromHandle(uint16_t handle) {
  auto& table = HandlerTable();
  return handle < table.size() ? table[handle] : nullptr;
}

void InstallDosKernel() {
  SetVector(DosServiceVector, DosServices);
  SetVector(TerminateVector, ProgramTerminate);
  SetVector(TimerTickVector, NothingToDo);
  SetVector(DosIdleVector, NothingToDo);
}
