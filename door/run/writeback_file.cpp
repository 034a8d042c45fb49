// Shared steps of the write-backs.
#include "door/run/writeback_file.h"

#include <algorithm>

#include "door/dos/dos_files_lines.h"
#include "door/dos/dos_files_regular.h"
#include "door/dos/dos_files_replace.h"
#include "door/run/local_message.h"
#include "door/run/record_fields.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_text.h"
#include "door/terminal/time_left.h"

namespace {

// A 52-line DOOR.SYS is about 1 KB: anything near this is not a drop file.
constexpr std::size_t LargestTextDropFile = 65536;

}  // namespace

bool ReadLinesForWriteBack(std::size_t lines, DropLines& file) {
  std::string error;
  if (DosReadFirstLines(DoorInfo.DropFilePath, lines, file.lines, error)) return true;
  ReportWriteBackFailure(error);
  return false;
}

bool ReadWholeForWriteBack(std::string& contents) {
  std::string error;
  if (!DosReadFirstBytes(DoorInfo.DropFilePath, LargestTextDropFile + 1, contents, error)) {
    ReportWriteBackFailure(error);
    return false;
  }
  if (contents.size() <= LargestTextDropFile) return true;
  ReportWriteBackFailure("it is larger than " + std::to_string(LargestTextDropFile) + " bytes");
  return false;
}

bool ReadRecordBytesForWriteBack(std::string& record) {
  std::string error;
  if (DosReadFirstBytes(DoorInfo.DropFilePath, PcbRecordSize, record, error)) return true;
  ReportWriteBackFailure(error);
  return false;
}

void ReplaceForWriteBack(const std::string& contents) {
  std::string error;
  if (!DosReplaceFile(DoorInfo.DropFilePath, contents, error)) ReportWriteBackFailure(error);
}

void WriteRecordBack(const std::string& record) {
  std::string error;
  if (!DosWriteInPlace(DoorInfo.DropFilePath, record, error)) ReportWriteBackFailure(error);
}

void ReportWriteBackFailure(const std::string& reason) {
  ShowLocalFailure({{12, "Could not write back ( " + DoorInfo.DropFilePath + " ): " + reason}});
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A run that ended after its time ran out (a send that stalled past the limit)
// has no time left, never less than none.
int WriteBackMinutesLeft() {
  int left = 0;
  MinutesLeft(left);
  return std::max(left, 0);
}

std::string FlagFieldText(float flag) {
  std::string text = NumberText(flag);
  if (text[0] == ' ') text.erase(0, 1);
  return text;
}
