// ShowFile: each character is shown locally through the identity table (so the
// local screen, like DOS, acts on tab, backspace and form feed, and every other
// byte is drawn by the renderer as its glyph) and sent to the caller on its own,
// so no more than one character is ever queued ahead of the port, and a blank
// typed on either side stops the listing at the end of the line being shown.
#include "door/terminal/show_file.h"

#include <cstdint>

#include "door/dos/dos_translated_char.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/next_key.h"
#include "door/terminal/output.h"
#include "door/terminal/send_remote.h"
#include "door/terminal/string_command.h"
#include "door/terminal/text_file.h"

namespace {

constexpr int PageLines = 24;
constexpr int NoMorePages = PageLines + 1;

bool Exists(const std::string& name) {
  DoorInfo.CommandWord = "EXIS";
  DoorInfo.CommandArgument = name;
  StringCommand();
  return DoorInfo.CommandResult == "Y";
}

// The ANSI version (NAME + "G.") for an ANSI caller when asked for and present.
// Empty when neither file exists.
std::string ChooseFile(const std::string& fileName, int ansiVariant) {
  if (ansiVariant != 0 && DoorInfo.GraphicsMode == 1 && Exists(fileName + "G."))
    return fileName + "G.";
  return Exists(fileName) ? fileName : "";
}

void ShowCharacter(char c) {
  std::string character(1, c);
  int16_t row = 0, column = 0;
  ShowTranslatedChar(character, DoorInfo.AllCodes, row, column);
  VideoSetCursor(row, column);
  if (DoorInfo.BaudRate != 1) SendRemote(character);
}

// After each line: a key waiting from the caller, then one at the local
// keyboard, is taken; true at the first that is a blank.
bool BlankPressed() {
  if (TakeRemoteKey() == " ") return true;
  return KeyboardRead() == " ";
}

// Counts a line; after a page, the paging question (without paging, none ever
// again). False when the caller answers N.
bool NextPage(int& lineCount, int paging) {
  if (++lineCount != PageLines) return true;
  if (paging == 0) {
    lineCount = NoMorePages;
    return true;
  }
  DoorInfo.CommandWord = "MORE";
  StringCommand();
  if (DoorInfo.CommandResult == "N") return false;
  lineCount = DoorInfo.CommandResult == "C" ? NoMorePages : 0;
  return true;
}

void ListFile(TextFile& file, int paging) {
  VideoShowCursor(true);
  int lineCount = 0;
  while (TextFileEachOfLine(file, ShowCharacter)) {
    LocalNewLine();
    SendRemote("\r\n");
    if (BlankPressed()) return;
    if (!NextPage(lineCount, paging)) return;
  }
}

}  // namespace

void ShowFile(const std::string& fileName, int ansiVariant, int paging, int closingPrompt) {
  const std::string chosen = ChooseFile(fileName, ansiVariant);
  TextFile file;
  TextFileCloser closer{file};
  // A name that the search finds but that cannot be read as a file counts as missing.
  if (!chosen.empty() && TextFileOpen(file, chosen)) {
    ListFile(file, paging);
    TextFileClose(file);
  } else {
    PrintLine(DoorInfo.FileNotFoundText, 1, 1, 12);
  }
  if (closingPrompt == 1) {
    DoorInfo.CommandWord = "PRES";
    StringCommand();
  }
}
