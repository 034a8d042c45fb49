// DoorStart: the command line, the configuration file, the drop-file kind, the
// kit's tables and one drop-file reader, in the kit's order; then the caller's
// port opens.
#include "door/run/door_start.h"

#include <algorithm>
#include <cctype>

#include "door/dos/clock.h"
#include "door/dos/console.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_share.h"
#include "door/run/configuration_file.h"
#include "door/run/door_command_line.h"
#include "door/run/door_exit.h"
#include "door/run/drop_kind.h"
#include "door/run/drop_readers.h"
#include "door/run/file_exists.h"
#include "door/run/local_message.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/kit_tables.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"
#include "door/terminal/run_end.h"

namespace {

std::string WithoutLeadingBlanks(const std::string& line) {
  std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first);
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The configuration file name is the first word, kept as typed: a Linux path is
// looked up as given before its DOS letter case is tried. CommandTail is what
// follows its blank, upper-cased like the kind words.
std::string SplitCommandLine(const std::string& line) {
  std::size_t blank = line.find(' ');
  if (blank == std::string::npos) {
    DoorInfo.CommandTail.clear();
    return line;
  }
  DoorInfo.CommandTail = Upper(line.substr(blank + 1));
  return line.substr(0, blank);
}

// A console setting the door does not know is a start-up failure: the sysop
// asked for something and would otherwise get a door that shows nothing.
void CheckConsoleSetting() {
  std::string error;
  if (!ConsoleSettingValid(error)) StartFailure({{12, error}});
}

void CheckConfigurationName(const std::string& name) {
  if (name.empty())
    StartFailure({{12, "No configuration file given!"}, {14, "Example: DOOR DOORCONF.CFG"}});
  if (FileExists(name) == 0)
    StartFailure({{12, "Configuration file ( " + name + " ) not found!"}});
}

// Five tries 100 ms apart, unless the sysop set a longer wait for a lock (an NFS
// lease): then as many tries of 100 ms as that wait takes.
constexpr int MillisecondsPerTry = 100;

void SetUpSharing() {
  int16_t installed = 0;
  ShareInstalled(installed);
  DoorInfo.ShareLoaded = installed == -1 ? 1 : 0;
  const LockWaitSetting& wait = LockWait();
  if (!wait.error.empty())
    LogDoorEvent(wait.error + "; locked files are waited for 500 ms");
  if (DoorInfo.ShareLoaded == 1) {
    int16_t retries = 5, delay = 2;
    if (wait.given)
      retries = static_cast<int16_t>((wait.milliseconds + MillisecondsPerTry - 1) /
                                     MillisecondsPerTry);
    SetShareRetry(retries, delay);
  }
}

}  // namespace

void DoorStart() {
  // From here on a lost carrier or a time limit ends the run through its exit.
  SetRunEndHandler(DoorExit);
  TerminalStart();
  CheckConsoleSetting();
  DoorInfo.DropFileKind = "PCB14";
  std::string given = WithoutLeadingBlanks(DoorCommandLine());
  std::string commandLine = Upper(given);
  std::string configurationName = SplitCommandLine(given);
  CheckConfigurationName(configurationName);
  ReadConfigurationFile(configurationName);
  DoorInfo.DropFileKind = ChooseDropFileKind(DoorInfo.DropFilePath, commandLine);
  SetUpSharing();
  FillKitTables();
  DoorInfo.TimeOnText = ClockTimeText().substr(0, 5);
  RunDropReader(DoorInfo.DropFileKind);
  // The caller's line opens once the drop file has said which port and speed.
  if (DoorInfo.BaudRate != 1) OpenComPort();
  DoorInfo.CreditMinutes = 0;
  // Nobody on a line and no screen: the run would show nothing anywhere.
  if (DoorInfo.BaudRate == 1 && ConsoleIsHeadless())
    LogDoorEvent("Local call without a console (DOOR_CONSOLE=none or no terminal): "
                 "nothing is shown anywhere");
}
