// --help, --version and unknown options, looked at before anything else runs
// (the platform has not taken the terminal yet, so plain output is safe).
#include "door/run/program_options.h"

#include <string>

#include "door/dos/control_bytes.h"

const char* const DoorSettingsHelp =
    "Settings, from the environment:\n"
    "  DOOR_COM1, DOOR_COM2  the caller's line: a serial device or pty path, stdio,\n"
    "                        fd:N (an inherited descriptor), listen:HOST:PORT\n"
    "                        (waits for one telnet caller) or connect:HOST:PORT (to\n"
    "                        a BBS that listens for the door); HOST 127.0.0.1 when\n"
    "                        only PORT is given; then settings after commas: telnet\n"
    "                        (on by default on a socket given or listened for), raw\n"
    "                        (telnet off), utf8 (a caller whose terminal speaks\n"
    "                        UTF-8), auto (the terminal is asked; the listener's\n"
    "                        default)\n"
    "  DOOR_CONSOLE          tty (the sysop's console, the default) or none\n"
    "  DOOR_LPT1             the printer: a path, or |command (default |lp)\n"
    "  DOOR_CLOCK            a test clock: [YYYY-MM-DDT]HH:MM:SS[*N]\n";

namespace {

void PrintUsage(const ProgramUsage& usage, std::FILE* to) {
  std::fprintf(to, "Usage: %s %s\n       %s --help | --version\n\n%s", usage.name.c_str(),
               usage.synopsis.c_str(), usage.name.c_str(), usage.usage.c_str());
}

}  // namespace

bool ReadProgramOptions(int argc, char** argv, const ProgramUsage& usage, int& exitCode,
                        std::FILE* out, std::FILE* err) {
  if (argc < 2 || argv[1][0] != '-') return true;
  const std::string option = argv[1];
  if (option == "--help" || option == "-h") {
    PrintUsage(usage, out);
    exitCode = 0;
  } else if (option == "--version") {
    std::fprintf(out, "%s %s\n", usage.name.c_str(), usage.version.c_str());
    exitCode = 0;
  } else {
    // The word is the BBS's or the sysop's: its control bytes are shown as text.
    std::fprintf(err, "%s: unknown option %s\n", usage.name.c_str(),
                 VisibleControlBytes(option).c_str());
    PrintUsage(usage, err);
    exitCode = 2;
  }
  std::fflush(out);
  return false;
}
