// The answer is taken out of the record at once, before any other kit call can
// overwrite it.
#include "door/terminal/ask_line.h"

#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"

std::string AskLine(const std::string& prompt, int lengthLimit, int colour) {
  InputLine(prompt, 0, lengthLimit, colour);
  return DoorInfo.InputText;
}

std::string AskKey(const std::string& prompt, int colour) { return AskLine(prompt, -1, colour); }

std::string AskTextLine(const std::string& prompt, int lengthLimit, int colour) {
  InputTextLine(prompt, 0, lengthLimit, colour);
  return DoorInfo.InputText;
}
