// Tagging an entry: the entry (and, for an empty file, its head) goes to the
// node's tag file as one locked append, so entries of several nodes or runs
// sharing a file never interleave and the head is written once. Whether the head
// is due is decided under the lock by the file's length alone: an empty file,
// whoever created it and whenever (a run killed before its first write leaves
// one), gets the head; a file with bytes gets none.
#include "store/tag_entry.h"

#include "door/dos/control_bytes.h"
#include "door/dos/dos_files.h"
#include "door/dos/dos_files_append.h"
#include "door/terminal/ask_line.h"
#include "door/terminal/delay.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/input_line.h"
#include "door/terminal/output.h"
#include "store/keyword_search.h"
#include "store/tag_file.h"

namespace {

void AddLine(std::string& bytes, const std::string& line) {
  bytes += line;
  bytes += "\r\n";
}

std::string EntryBytes(const std::string& matchLine, const std::vector<std::string>& entryLines) {
  std::string bytes;
  AddLine(bytes, matchLine);
  AddLine(bytes, " ");
  for (const std::string& line : entryLines) AddLine(bytes, line);
  AddLine(bytes, " ");
  return bytes;
}

std::string HeaderBytes() {
  std::string bytes;
  for (const std::string& line : TagFileHeader()) AddLine(bytes, line);
  return bytes;
}

// Only "M" and "Q" go on; any other key is answered as the browser answers it.
bool AskMoreOrQuit() {
  const std::string prompt = "Press < M > For More Products Or < Q > To Return to Main Menu ";
  for (;;) {
    const std::string key = AskKey(prompt, 12);
    if (key == "M") return true;
    if (key == "Q") return false;
    PrintLine("Invalid Input Press < M > Or < Q >", 0, 0, 12);
    Delay(2);
    EraseLine();
  }
}

}  // namespace

bool TagEntry(const std::string& matchLine, const std::vector<std::string>& entryLines) {
  const std::string name = TagFileName();
  const std::string entry = EntryBytes(matchLine, entryLines);
  std::string error;
  bool tagged = DosAppendFileBuilt(
      name,
      [&](long lengthBefore) {
        return lengthBefore == 0 ? HeaderBytes() + entry : entry;
      },
      error);
  ClearScreen();
  NewLines(9);
  if (!tagged) {
    LogDoorEvent("Entry not tagged: " + error);
    PrintLine("This Entry Was Not Tagged! " + VisibleControlBytes(error), 0, 1, 12);
    NewLines(1);
  }
  return AskMoreOrQuit();
}
