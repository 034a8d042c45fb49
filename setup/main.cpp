// qtreset: the local set-up utility. Hang-up and termination signals are held
// from the first moment until the PC platform's handlers stand; the options and
// the settings come next, read once (--help and --version print before anything
// takes the terminal), then the platform on those settings, the command line
// for the kit, and the utility, which ends the program itself.
#include "door/dos/program_end.h"
#include "door/dos/signals.h"
#include "door/run/door_command_line.h"
#include "door/run/program_options.h"
#include "setup/local_setup.h"
#include "store/vendor_settings.h"

namespace {

const std::string Help = std::string(
    "Sets up Quintaro for a local run: asks the sysop's name and writes it, with\n"
    "999 minutes, into the DOOR.SYS that CONFIG-FILE names (lines 10 and 19; the\n"
    "rest of the file is kept as it is).\n\n") +
    DoorSettingsHelp + "\nSee qtreset(1).\n";

}  // namespace

int main(int argc, char** argv) {
  HoldSignalsUntilHandled();
  int exitCode = 0;
  const ProgramUsage usage{"qtreset", StoreProgramName + " " + StoreProgramVersion, Help,
                           "CONFIG-FILE"};
  DoorSettings settings;
  int firstWord = 1;
  if (!ReadProgramOptions(argc, argv, usage, settings, firstWord, exitCode)) return exitCode;
  PcPlatformStart(settings);
  // The words after the options, as the words after the program's name.
  SetDoorCommandLine(argc - firstWord + 1, argv + firstWord - 1);
  LocalSetup();
}
