// The name dialogue: ask, show the name back, confirm with one key. "N" or "n"
// asks again from the start; no key at all (Enter) asks for the confirmation
// again; any other key takes the name.
#include "setup/name_dialogue.h"

#include "door/run/door_info.h"
#include "door/terminal/input.h"
#include "door/terminal/output.h"

namespace {

constexpr std::size_t NameLine = 10, MinutesLine = 19;  // counted from 1
constexpr int LongestName = 20;
const std::string NameRequest =
    "Please Enter Your Name So Quintaro Will Address It's Information Correctly!";
const std::string NamePrompt = "Your Name : ";
const std::string ConfirmPrompt =
    "(Press < Y > If Correct Or < N > If Incorrect)   Is This Correct? ";

std::string AskName() {
  do {
    int limit = LongestName;
    InputLine(NamePrompt, 0, limit, 10);
  } while (DoorInfo.InputText.empty());
  return DoorInfo.InputText;
}

// False when the user says the name is wrong.
bool ConfirmName(const std::string& name) {
  NewLines(2);
  PrintLine("Your Correct Name Is : " + name, 0, 1, 10);
  NewLines(1);
  do {
    int oneKey = -1;
    InputLine(ConfirmPrompt, 0, oneKey, 14);
  } while (DoorInfo.InputText.empty());
  return DoorInfo.InputText != "N" && DoorInfo.InputText != "n";
}

}  // namespace

std::string AskLocalName(std::vector<std::string>& lines) {
  for (;;) {
    lines[MinutesLine - 1] = "999";
    ClearScreen();
    NewLines(9);
    PrintHighlighted(NameRequest, 10, 1);
    NewLines(1);
    std::string name = AskName();
    lines[NameLine - 1] = name;
    if (ConfirmName(name)) return name;
  }
}
