// The fuzz targets' door kit set-up (see fuzz_door_kit.h). The working
// directory is made once per process, since a fuzzer runs millions of inputs.
#include "tests/fuzz/fuzz_door_kit.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/program_end.h"
#include "door/dos/signals.h"
#include "door/dos/video.h"
#include "door/run/door_exit.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_reset.h"
#include "door/terminal/kit_tables.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/run_end.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

std::filesystem::path workDirectory, fuzzerDirectory;

void RemoveWorkDirectory() {
  std::error_code ignored;
  if (!workDirectory.empty()) std::filesystem::remove_all(workDirectory, ignored);
}

void MakeWorkDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "door-fuzz-XXXXXX").string();
  FuzzExpect(mkdtemp(pattern.data()) != nullptr, "cannot make a working directory");
  workDirectory = pattern;
  std::atexit(RemoveWorkDirectory);
}

void EmptyWorkDirectory() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(workDirectory, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

// Nothing of the host may reach the kit: no console, no host lines, no clock setting.
void StartPlatformOnce() {
  static bool started = false;
  if (started) return;
  DoorSettings settings;
  settings.console.choice = ConsoleChoice::None;
  settings.printer = "printer.out";  // never a spooler command
  PcPlatformStart(settings);
  SetProgramEndHook([](int code) { throw FuzzProgramEnded{code}; });
  MakeWorkDirectory();
  started = true;
}

}  // namespace

void FuzzKitPrepare() {
  StartPlatformOnce();
  fuzzerDirectory = std::filesystem::current_path();
  EmptyWorkDirectory();
  std::filesystem::current_path(workDirectory);
  ForgetHangupSignal();
  ResetKit();
  FillKitTables();
  VideoReset();
  SetRunEndHandler(DoorExit);
  TerminalStart();
  KeyboardClear();
  ClockSetManual(FuzzNoon);
}

void FuzzKitFinish() { std::filesystem::current_path(fuzzerDirectory); }

int FuzzRunUntilEnd(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const FuzzProgramEnded& end) {
    return end.code;
  }
  return FuzzReturned;
}

void FuzzWriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
  FuzzExpect(out.good(), "cannot write " + name);
}
