// LocalSetup: the utility's steps in order. It ends by itself after the file is
// written: no door exit, so the kit writes no drop file back and shows no exit
// lines. Those are seen only if the kit ends the run (keyboard time-out, lost
// carrier, the sysop's key) while the dialogue waits, and then they say that
// nothing was changed: the set-up is the sysop's, so such an end leaves
// DOOR.SYS byte for byte as it was, with no minutes taken off.
#include "setup/local_setup.h"

#include "door/dos/program_end.h"
#include "door/run/configuration_file.h"
#include "door/run/door_exit.h"
#include "door/run/door_start.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_utilities.h"
#include "door/terminal/output.h"
#include "door/terminal/print_centred.h"
#include "setup/local_door_sys.h"
#include "setup/name_dialogue.h"
#include "store/vendor_settings.h"
#include "store/welcome.h"

namespace {

constexpr int WelcomePauseSeconds = 3, ClosingPauseSeconds = 4;
const std::string WritingText = "Writing Your New Configuration File!";
const std::string UnchangedText = "Your Configuration File Was Not Changed!";

// UpperCaseInput stays 0, so the name keeps the letter case it was typed in.
void SetSetupFields() {
  DoorInfo.ProgramName = StoreProgramName;
  DoorInfo.ProgramVersion = StoreProgramVersion;
  DoorInfo.ShareLoaded = 1;  // whatever the start-up found, as the store does
}

// No name has been typed yet when the exit lines are set, and a name typed but
// not yet written is not the user's name anywhere: the good-bye uses the name
// the drop file holds, the one the welcome greets.
void SetSetupExitLines() {
  std::string name = DoorInfo.UserName;
  TrimBoth(name);
  DoorInfo.ExitLine1 = UnchangedText;
  DoorInfo.ExitLine2 =
      "Have A Good Day And Enjoy Quintaro" + (name.empty() ? "" : " " + name) + "!";
  DoorInfo.ExitLine1Color = 9;
  DoorInfo.ExitLine2Color = 9;
}

void ShowClosingText(const std::string& name) {
  ClearScreen();
  NewLines(9);
  PrintCentred(WritingText, 12);
  NewLines(1);
  PrintCentred(name + ", Type Store To Run Quintaro.  Have A Good Day And Enjoy!", 10);
  Delay(ClosingPauseSeconds);
}

}  // namespace

void LocalSetup() {
  DoorStart();
  SetSetupFields();
  ClearScreen();
  CloseConfigurationFile();
  SetSetupExitLines();
  KeepDropFileAsItStands();
  ShowWelcome(WelcomePauseSeconds);
  std::vector<std::string> lines = ReadLocalDoorSys();
  const std::string name = AskLocalName(lines);
  WriteLocalDoorSys(lines);
  DoorInfo.ExitLine1 = WritingText;  // an end from here on comes after the write
  ShowClosingText(name);
  DosTerminate(0);
}
