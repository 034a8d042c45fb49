// The command table of StringCommand: each command is recognised by the first
// letters of the upper-cased word, tried in the table's order, so longer words
// (LTRIM, UPPERCASE, EXISTS) work as well as the short forms; and the commands
// that are more than a line each.
#include "door/terminal/string_command.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "door/dos/dos_byte_transforms.h"
#include "door/dos/dos_find.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/kit_utilities.h"
#include "door/terminal/output.h"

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

// "NAME": a name in any mix of cases comes out with a capital at the start and
// after every blank, full stop and apostrophe, small letters elsewhere. The
// character after a separator is only ever raised, never lowered, and is not a
// separator itself ("jOHN q. puBLIC" gives "John Q. public": the blank after the
// full stop is that character). Hyphens separate nothing.
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsSeparator(char c) { return c == '.' || c == '\'' || c == ' '; }

void CapitaliseName() {
  std::string work = DoorInfo.CommandArgument;
  TrimBoth(work);
  if (!work.empty() && IsSmall(work[0])) work[0] = static_cast<char>(work[0] - 32);
  for (std::size_t at = 1; at < work.size(); ++at) {
    char& c = work[at];
    if (IsSeparator(c)) {
      if (at + 1 < work.size()) {
        char& next = work[++at];
        if (IsSmall(next)) next = static_cast<char>(next - 32);
      }
    } else if (IsCapital(c)) {
      c = static_cast<char>(c + 32);
    }
  }
  DoorInfo.CommandResult = work;
}

// The kit's two standard prompts, each a one-key answer on the current line that
// is erased again, so the cursor ends in column 1 of the line it was asked on.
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
