// Shared steps of the write-backs.
#include "door/run/writeback_file.h"

#include <algorithm>

#include "door/dos/dos_files.h"
#include "door/run/door_info.h"
#include "door/run/local_message.h"
#include "door/run/number_text.h"
#include "door/terminal/status.h"

bool ReadForWriteBack(std::string& contents) {
  std::string error;
  if (DosReadFile(DoorInfo.DropFilePath, contents, error)) return true;
  ReportWriteBackFailure(error);
  return false;
}

void ReplaceForWriteBack(const std::string& contents) {
  std::string error;
  if (!DosReplaceFile(DoorInfo.DropFilePath, contents, error)) ReportWriteBackFailure(error);
}

void ReportWriteBackFailure(const std::string& reason) {
  ShowLocalMessage({12, "Could not write back ( " + DoorInfo.DropFilePath + " ): " + reason});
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
