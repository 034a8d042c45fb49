// The command table of StringCommand: each command is recognised by the first
// letters of the upper-cased word, tried in the table's order, so longer words
// (LTRIM, UPPERCASE, EXISTS) work as well as the short forms.
#include "door/terminal/string_command.h"

#include <cstdint>
#include <string>

#include "door/dos/dos_services.h"
#include "door/terminal/door_info.h"
#include "door/terminal/string_command_steps.h"

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

void TrimLeading() {
  const std::string& text = DoorInfo.CommandArgument;
  const auto first = text.find_first_not_of(' ');
  DoorInfo.CommandResult = first == std::string::npos ? "" : text.substr(first);
}

void TrimTrailing() {
  std::string text = DoorInfo.CommandArgument;
  text.erase(text.find_last_not_of(' ') + 1);
  DoorInfo.CommandResult = text;
}

void ToCapitals() {
  std::string text = DoorInfo.CommandArgument;
  for (char& c : text) c = UpperAscii(c);
  DoorInfo.CommandResult = text;
}

void ToSmallLetters() {
  std::string text = DoorInfo.CommandArgument;
  for (char& c : text) c = LowerAscii(c);
  DoorInfo.CommandResult = text;
}

// The same directory search as FileExists: every kind of entry, a path and
// wildcards allowed; only "no file", "no path" and "no more files" mean absent.
void TestExists() {
  int16_t attributes = 63;
  std::string work(45, ' ');
  int16_t result = 0;
  DosFindFirst(DoorInfo.CommandArgument + '\0', attributes, work, result);
  const bool absent = result == 2 || result == 3 || result == 18;
  DoorInfo.CommandResult.assign(1, absent ? 'N' : 'Y');
}

void CodeWithKeyFlip() {
  std::string work = DoorInfo.CommandArgument;
  XorWithKeyFlip(work, DoorInfo.CoderKey);
  DoorInfo.CommandResult = work;
}

void CodeWithKey() {
  std::string work = DoorInfo.CommandArgument;
  XorWithKey(work, DoorInfo.CoderKey);
  DoorInfo.CommandResult = work;
}

void ReverseCharacters() {
  std::string work = DoorInfo.CommandArgument;
  ReverseInPlace(work);
  DoorInfo.CommandResult = work;
}

void FlipAllBits() {
  std::string work = DoorInfo.CommandArgument;
  int16_t mask = 255;
  XorWithMask(work, mask);
  DoorInfo.CommandResult = work;
}

struct CommandEntry {
  const char* letters;  // compared with the start of the word
  void (*run)();
};

const CommandEntry Commands[] = {
    {"LTRI", TrimLeading},
    {"RTRI", TrimTrailing},
    {"UPPE", ToCapitals},
    {"LOWE", ToSmallLetters},
    {"MORE", AskMore},
    {"PRES", AskAnyKey},
    {"EXIS", TestExists},
    {"NAME", CapitaliseName},
    {"CODER1", CodeWithKeyFlip},
    {"CODER2", CodeWithKey},
    {"REVERSECHAR", ReverseCharacters},
    {"REVERSEBIT", FlipAllBits},
};

}  // namespace

void StringCommand() {
  std::string& word = DoorInfo.CommandWord;
  for (char& c : word) c = UpperAscii(c);
  for (const CommandEntry& command : Commands) {
    if (word.starts_with(command.letters)) {
      command.run();
      return;
    }
  }
}
