// DOOR.SYS write-back: only the lines whose values the door run changes are
// written (8 page bell, 9 caller alarm, 18 seconds left, 19 minutes left).
// Today's BBSs write 52 lines, laid out differently from line 21 on, and read
// some of them back after the door; every other line therefore stays byte for
// byte as the BBS wrote it, line ends and the lines after the 30th included.
#include "door/run/door_info.h"
#include "door/run/drop_writebacks.h"
#include "door/run/number_text.h"
#include "door/run/writeback_file.h"

namespace {

constexpr std::size_t DoorSysLines = 30;

struct RawLine {
  std::string text;
  std::string end;  // "\r\n", "\n", or "" for a last line without one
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

std::string JoinLines(const std::vector<RawLine>& lines) {
  std::string contents;
  for (const RawLine& line : lines) contents += line.text + line.end;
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
  lines[7].text = NumberText(DoorInfo.PageBell);
  lines[8].text = NumberText(DoorInfo.CallerAlarm);
  lines[17].text = NumberText(left * 60);
  lines[18].text = NumberText(left);
  ReplaceForWriteBack(JoinLines(lines));
}
