// The name dialogue: ask, show the name back, confirm with one key. "N" or "n"
// asks again from the start; no key at all (Enter) asks for the confirmation
// again; any other key takes the name. A name with a comma is refused with the
// reason and asked again.
#include "setup/name_dialogue.h"

#include "door/terminal/ask_line.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/highlight.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"

namespace {

constexpr std::size_t NameLine = 10, MinutesLine = 19;  // counted from 1
constexpr int LongestName = 20;
const std::string NameRequest =
    "Please Enter Your Name So Quintaro Will Address It's Information Correctly!";
const std::string NamePrompt = "Your Name : ";
const std::string ConfirmPrompt =
    "(Press < Y > If Correct Or < N > If Incorrect)   Is This Correct? ";

// The DOOR.SYS reader ends the name at a comma and reads the rest of the line as
// the next item, so every later line would be read one item early.
const std::string CommaRefused =
    "No Comma Please: The Store Would Read Only What Comes Before It!";

// The name goes into DOOR.SYS: it takes no control byte of the caller's.
std::string AskName() {
  for (;;) {
    std::string name = AskTextLine(NamePrompt, LongestName, 10);
    if (name.empty()) continue;
    if (name.find(',') == std::string::npos) return name;
    PrintLine(CommaRefused, 0, 0, 12);
    Delay(2);
    EraseLine();
  }
}

// False when the user says the name is wrong.
bool ConfirmName(const std::string& name) {
  NewLines(2);
  PrintLine("Your Correct Name Is : " + name, 0, 1, 10);
  NewLines(1);
  std::string key;
  do {
    key = AskKey(ConfirmPrompt, 14);
  } while (key.empty());
  return key != "N" && key != "n";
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
