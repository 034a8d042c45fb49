// The kit's two standard prompts, each a one-key answer on the current line that
// is erased again, so the cursor ends in column 1 of the line it was asked on.
#include <cctype>
#include <string>

#include "door/terminal/door_info.h"
#include "door/terminal/input.h"
#include "door/terminal/output.h"
#include "door/terminal/string_command_steps.h"

// "More [Y]es, [N]o, [C]ontinous? ": any answer but N or C means yes.
void AskMore() {
  DoorInfo.NoNewlineAfterInput = 1;
  PrintLine("More [", 0, 0, 14);
  PrintLine("Y", 0, 0, 12);
  PrintLine("]es, [", 0, 0, 14);
  PrintLine("N", 0, 0, 12);
  PrintLine("]o, [", 0, 0, 14);
  PrintLine("C", 0, 0, 12);
  int oneKey = -1;
  InputLine("]ontinous? ", 0, oneKey, 14);
  std::string& answer = DoorInfo.InputText;
  for (char& c : answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (answer != "Y" && answer != "N" && answer != "C") answer.assign(1, 'Y');
  DoorInfo.CommandResult = answer;
  EraseLine();
}

void AskAnyKey() {
  DoorInfo.NoNewlineAfterInput = 1;
  PrintLine("                         Press [", 0, 0, 14);
  PrintLine("ANY KEY", 0, 0, 12);
  int oneKey = -1;
  InputLine("] to continue:", 0, oneKey, 14);
  EraseLine();
}
