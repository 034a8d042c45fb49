// The program's start, looked at before anything else runs (the platform has
// not taken the terminal yet, so plain output is safe): --help, --version, the
// settings as options, then the environment for the settings no option gave.
#include "door/run/program_options.h"

#include <string>

#include "door/dos/control_bytes.h"

const char* const DoorSettingsHelp =
    "Settings, as options before CONFIG-FILE (--com1 VALUE or --com1=VALUE) or\n"
    "from the environment; an option wins over the environment:\n"
    "  --com1, --com2        the caller's line (DOOR_COM1, DOOR_COM2): a serial\n"
    "                        device or pty path, stdio, fd:N (an inherited\n"
    "                        descriptor), listen:HOST:PORT (waits for one telnet\n"
    "                        caller) or connect:HOST:PORT (to a BBS that listens\n"
    "                        for the door); HOST 127.0.0.1 when only PORT is given;\n"
    "                        then settings after commas: telnet (on by default on\n"
    "                        a socket given or listened for), raw (telnet off),\n"
    "                        utf8 (a caller whose terminal speaks UTF-8), auto (the\n"
    "                        terminal is asked; the listener's default)\n"
    "  --console             tty (the sysop's console, the default) or none\n"
    "                        (DOOR_CONSOLE)\n"
    "  --lpt1                the printer: a path, or |command (default |lp)\n"
    "                        (DOOR_LPT1)\n"
    "  --clock               a test clock: [YYYY-MM-DDT]HH:MM:SS[*N] (DOOR_CLOCK)\n"
    "  --lock-wait           how long a store file another node has locked is\n"
    "                        waited for, in milliseconds (default 500; more on NFS)\n"
    "                        (DOOR_LOCK_WAIT)\n"
    "  --download            the program that sends a caller the entries he tagged,\n"
    "                        with its words, the file's path added last (sz, from\n"
    "                        lrzsz, for ZMODEM); not set: no download is offered\n"
    "                        (DOOR_DOWNLOAD)\n";

namespace {

enum class Setting { Com1, Com2, Console, Printer, Clock, LockWait, Download };

struct SettingName {
  Setting setting;
  const char* option;
  const char* variable;
};

constexpr SettingName SettingNames[] = {
    {Setting::Com1, "--com1", "DOOR_COM1"},       {Setting::Com2, "--com2", "DOOR_COM2"},
    {Setting::Console, "--console", "DOOR_CONSOLE"}, {Setting::Printer, "--lpt1", "DOOR_LPT1"},
    {Setting::Clock, "--clock", "DOOR_CLOCK"},       {Setting::LockWait, "--lock-wait", "DOOR_LOCK_WAIT"},
    {Setting::Download, "--download", "DOOR_DOWNLOAD"},
};
constexpr size_t SettingCount = sizeof SettingNames / sizeof SettingNames[0];

constexpr const char* ClockForm = "[YYYY-MM-DDT]HH:MM:SS[*N]";

void PrintUsage(const ProgramUsage& usage, std::FILE* to) {
  std::fprintf(to, "Usage: %s %s\n       %s --help | --version\n\n%s", usage.name.c_str(),
               usage.synopsis.c_str(), usage.name.c_str(), usage.usage.c_str());
}

// Puts one setting's value into settings. Given on the command line (option
// set), a value that cannot be read is the option's refusal, in error; from the
// environment, its reason goes down with the value, and the part of the door
// that uses it reports it as it always has.
bool TakeSetting(const SettingName& name, const std::string& value, bool option,
                 DoorSettings& settings, std::string& error) {
  const std::string source =
      option ? std::string(name.option) + " " + value : std::string(name.variable) + "=" + value;
  switch (name.setting) {
    case Setting::Com1:
    case Setting::Com2: {
      LineSetting line = ReadLineSetting(value, source);
      if (option && !line.error.empty()) {
        error = source + ": " + line.error;
        return false;
      }
      (name.setting == Setting::Com1 ? settings.com1 : settings.com2) = line;
      return true;
    }
    case Setting::Console: {
      ConsoleSetting console;
      if (!ReadConsoleChoice(value, console.choice)) {
        if (option) {
          error = source + ": it must be tty or none";
          return false;
        }
        console.error = std::string(name.variable) + " is \"" + value + "\": it must be tty or none";
      }
      settings.console = console;
      return true;
    }
    case Setting::Printer:
      settings.printer = value;
      return true;
    case Setting::Clock:
      settings.clock = ReadClockSetting(value);
      if (option && !settings.clock.valid) {
        error = source + ": it must be " + ClockForm;
        return false;
      }
      return true;
    case Setting::LockWait:
      settings.lockWait = ReadLockWaitSetting(value, source);
      if (option && !settings.lockWait.error.empty()) {
        error = settings.lockWait.error;
        return false;
      }
      return true;
    case Setting::Download:
      settings.download = ReadDownloadSetting(value, source);
      if (option && !settings.download.error.empty()) {
        error = settings.download.error;
        return false;
      }
      return true;
  }
  return true;
}

// The option of this word ("--com1" of "--com1" and of "--com1=stdio"), and
// whether the value follows in the same word.
const SettingName* SettingOption(const std::string& word, bool& joined) {
  for (const SettingName& name : SettingNames) {
    const std::string option = name.option;
    if (word == option || word.compare(0, option.size() + 1, option + "=") == 0) {
      joined = word.size() > option.size();
      return &name;
    }
  }
  return nullptr;
}

bool Refuse(const ProgramUsage& usage, const std::string& reason, int& exitCode,
            std::FILE* err) {
  // The words are the BBS's or the sysop's: their control bytes are shown as text.
  std::fprintf(err, "%s: %s\n", usage.name.c_str(), VisibleControlBytes(reason).c_str());
  PrintUsage(usage, err);
  exitCode = 2;
  return false;
}

}  // namespace

bool ReadProgramOptions(int argc, char** argv, const ProgramUsage& usage, DoorSettings& settings,
                        int& firstWord, int& exitCode, std::FILE* out, std::FILE* err,
                        EnvironmentLookup environment) {
  settings = DoorSettings{};
  bool given[SettingCount] = {};
  int at = 1;
  for (; at < argc && argv[at][0] == '-'; ++at) {
    const std::string word = argv[at];
    bool joined = false;
    const SettingName* name = SettingOption(word, joined);
    if (word == "--help" || word == "-h") {
      PrintUsage(usage, out);
      exitCode = 0;
      std::fflush(out);
      return false;
    }
    if (word == "--version") {
      std::fprintf(out, "%s %s\n", usage.name.c_str(), usage.version.c_str());
      exitCode = 0;
      std::fflush(out);
      return false;
    }
    if (!name) return Refuse(usage, "unknown option " + word, exitCode, err);
    std::string value;
    if (joined) {
      value = word.substr(std::string(name->option).size() + 1);
    } else if (at + 1 < argc && argv[at + 1][0] != '-') {
      value = argv[++at];
    }
    if (value.empty())
      return Refuse(usage, "option " + std::string(name->option) + " needs a value", exitCode,
                    err);
    std::string error;
    if (!TakeSetting(*name, value, true, settings, error))
      return Refuse(usage, error, exitCode, err);
    given[name - SettingNames] = true;
  }
  for (size_t i = 0; i < SettingCount; ++i) {
    if (given[i]) continue;
    const char* value = environment(SettingNames[i].variable);
    std::string unused;
    if (value && *value) TakeSetting(SettingNames[i], value, false, settings, unused);
  }
  firstWord = at;
  return true;
}

bool ReadProgramOptions(int argc, char** argv, const ProgramUsage& usage, int& exitCode,
                        std::FILE* out, std::FILE* err) {
  DoorSettings settings;
  int firstWord = 1;
  return ReadProgramOptions(argc, argv, usage, settings, firstWord, exitCode, out, err);
}
