// Start and end of the PC platform. The program ends through DOS function 4Ch
// on vector 21h, so every hook chained there (the serial driver's, the
// exit-code routine's) sees the request first; DOS itself then restores the
// host terminal and hands the exit code to the program-end hook.
#include "door/dos/program_end.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "door/dos/clock.h"
#include "door/dos/console.h"
#include "door/dos/dos_files.h"
#include "door/dos/dos_kernel.h"
#include "door/dos/printer.h"
#include "door/dos/signals.h"
#include "door/dos/video.h"
#include "door/line/line_notice.h"
#include "door/line/serial_platform.h"
#include "door/machine/low_memory.h"
#include "door/machine/pc_hardware.h"

namespace {

void EndProcess(int exitCode) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(exitCode);
}

ProgramEndHook& EndHook() {
  static ProgramEndHook hook = EndProcess;
  return hook;
}

void RestoreTerminalAtExit() { ConsoleStop(); }

void ReportBadClockSetting() {
  std::string text = "DOOR_CLOCK is not [YYYY-MM-DDT]HH:MM:SS[*N]: the real clock runs";
  VideoSetColor(12, 0);
  VideoWrite(text);
  VideoNewLine();
  VideoSetColor(7, 0);
  ConsoleReportFailure(text);
}

// A line that waits at open (the listener for its caller) says so on the console,
// drawn at once since the door does not wait for keys yet.
void ShowLineNoticeOnConsole(const std::string& text) {
  VideoWrite(text);
  VideoNewLine();
  ConsoleRefresh();
}

}  // namespace

void PcPlatformStart(const DoorSettings& settings) {
  ClockStart(settings.clock);
  ConsoleStart(settings.console, settings.com1, settings.com2);
  std::atexit(RestoreTerminalAtExit);
  if (!settings.clock.valid) ReportBadClockSetting();
  SetPrinterSetting(settings.printer);
  SetLockWaitSetting(settings.lockWait);
  SetLineNoticeHook(ShowLineNoticeOnConsole);
  StartSerialPlatform(settings.com1, settings.com2);
  InstallDosKernel();
  InstallSignalHandlers();
}

void DosKernelTerminate(int exitCode) {
  // The last screen first: letting a line go waits a moment for a caller who
  // has not taken all his output yet.
  ConsoleRefresh();
  StopSerialPlatform();
  ConsoleStop();
  EndHook()(exitCode & 0xFF);
}

[[noreturn]] void DosTerminate(int exitCode) {
  CpuRegisters regs;
  regs.ax = DosTerminateWithCode << 8 | (exitCode & 0xFF);
  CallInterrupt(DosServiceVector, regs);
  // DOS never returns from a terminate request. Back here, no kernel ended the
  // chain (a test that never started the platform): end as the kernel would,
  // with the code as the hooks left it.
  DosKernelTerminate(regs.al());
  std::abort();
}

void SetProgramEndHook(ProgramEndHook hook) { EndHook() = hook ? hook : EndProcess; }

int TerminationSignalled() { return TerminationSignalCaught(); }
