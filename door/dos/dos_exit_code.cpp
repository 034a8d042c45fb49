// The program's exit code, set by a one-shot hook on DOS's vector 21h: when the
// terminate request (AH = 4Ch) passes, the hook unhooks itself and puts the stored
// code into AL, then hands the request on like every other one. The hook is put in
// on the first call only; later calls just change the stored code.
#include "door/dos/dos_exit_code.h"

#include "door/machine/interrupts.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

namespace {

uint8_t exitCode = 0;
bool installed = false;
InterruptVector previousDos = nullptr;

void ExitCodeHook(CpuRegisters& regs) {
  InterruptVector next = previousDos;
  if (regs.ah() == DosTerminateWithCode) {
    DisableInterrupts();
    SetVector(DosServiceVector, previousDos);
    installed = false;
    EnableInterrupts();
    regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | exitCode);
  }
  if (next) next(regs);
}

}  // namespace

void SetDosExitCode(int16_t& code) {
  exitCode = static_cast<uint8_t>(code & 0xFF);
  if (installed) return;
  DisableInterrupts();
  previousDos = GetVector(DosServiceVector);
  SetVector(DosServiceVector, ExitCodeHook);
  installed = true;
  EnableInterrupts();
}
