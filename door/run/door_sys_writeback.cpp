// DOOR.SYS write-back: only the lines whose values the door run changes are
// written (8 page bell, 9 caller alarm, 18 seconds left, 19 minutes left); the
// two flags in the form the BBS wrote them, a number or a letter Y or N.
// Today's BBSs write 52 lines, laid out differently from line 21 on, and read
// some of them back after the door; every other line therefore stays byte for
// byte as the BBS wrote it, line ends and the lines after the 30th included.
#include "door/run/drop_writebacks.h"

#include <string>
#include <string_view>
#include <vector>

#include "door/run/writeback_file.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_text.h"

namespace {

constexpr std::size_t DoorSysLines = 30;

struct RawLine {
  std::string text;
  std::string_view end;  // "\r\n", "\n", or "" for a last line without one
};

std::vector<RawLine> SplitKeepingEnds(const std::string& contents) {
  std::vector<RawLine> lines;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t newline = contents.find('\n', start);
    RawLine line;
    if (newline == std::string::npos) {
      line.text = contents.substr(start);
      start = contents.size();
    } else {
      line.text = contents.substr(start, newline - start);
      line.end = "\n";
      start = newline + 1;
    }
    if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end = "\r\n";
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// A flag line that holds only the letter Y or N (blanks around it allowed) gets
// the letter for the flag, in the same letter case and place; any other line
// gets the flag's number.
std::string FlagLineText(const std::string& written, float flag) {
  const std::size_t first = written.find_first_not_of(' ');
  const bool oneLetter = first != std::string::npos && written.find_last_not_of(' ') == first;
  const char letter = oneLetter ? written[first] : '\0';
  if (letter != 'Y' && letter != 'N' && letter != 'y' && letter != 'n') return NumberText(flag);
  const bool upper = letter == 'Y' || letter == 'N';
  std::string text = written;
  text[first] = flag == -1 ? (upper ? 'Y' : 'y') : (upper ? 'N' : 'n');
  return text;
}

std::string JoinLines(const std::vector<RawLine>& lines) {
  std::string contents;
  for (const RawLine& line : lines) contents.append(line.text).append(line.end);
  return contents;
}

}  // namespace

void WriteBackDoorSys() {
  std::string contents;
  if (!ReadWholeForWriteBack(contents)) return;
  std::vector<RawLine> lines = SplitKeepingEnds(contents);
  if (lines.size() < DoorSysLines) {
    ReportWriteBackFailure("it has " + std::to_string(lines.size()) + " lines, " +
                           std::to_string(DoorSysLines) + " are needed");
    return;
  }
  int left = WriteBackMinutesLeft();
  lines[7].text = FlagLineText(lines[7].text, DoorInfo.PageBell);
  lines[8].text = FlagLineText(lines[8].text, DoorInfo.CallerAlarm);
  lines[17].text = NumberText(left * 60);
  lines[18].text = NumberText(left);
  ReplaceForWriteBack(JoinLines(lines));
}
