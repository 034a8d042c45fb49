// quintarl: the store door. Hang-up and termination signals are held from the
// first moment until the PC platform's handlers stand; the options and the
// settings come next, read once (--help and --version print before anything
// takes the terminal), then the platform on those settings, the command line
// for the kit, and the store, which ends the program through the door exit.
#include "door/dos/program_end.h"
#include "door/dos/signals.h"
#include "door/run/door_command_line.h"
#include "door/run/program_options.h"
#include "store/store_main.h"
#include "store/vendor_settings.h"

namespace {

const std::string Help = std::string(
    "Runs the Quintaro store door for one caller. CONFIG-FILE is the door's\n"
    "configuration: line 1 the drop file (DOOR.SYS, DOOR32.SYS, PCBOARD.SYS,\n"
    "CALLINFO.BBS or DORINFO1.DEF), line 2 the BBS's name, lines 3 and 4 the\n"
    "sysop's first and last name. The words after it are the command tail; one of\n"
    "DOORSYS, DOOR32, RBBS, WILDCAT, PCB121 or PCB122 there names the drop file's\n"
    "kind. The catalogue files are read from the current directory; start-up\n"
    "failures and the faults that end a run are logged in QUINTARO.LOG there.\n\n") +
    DoorSettingsHelp + "\nSee quintarl(1).\n";

}  // namespace

int main(int argc, char** argv) {
  HoldSignalsUntilHandled();
  int exitCode = 0;
  const ProgramUsage usage{"quintarl", StoreProgramName + " " + StoreProgramVersion, Help,
                           "CONFIG-FILE [WORD...]"};
  DoorSettings settings;
  int firstWord = 1;
  if (!ReadProgramOptions(argc, argv, usage, settings, firstWord, exitCode)) return exitCode;
  PcPlatformStart(settings);
  // The words after the options, as the words after the program's name.
  SetDoorCommandLine(argc - firstWord + 1, argv + firstWord - 1);
  StoreMain(settings.download);
}
