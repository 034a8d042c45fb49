// DORINFO1.DEF as RBBS and its followers write it: the first 12 lines. The speed
// line is "2400 BAUD,N,8,1" in the textbook form; BBSs also write a bare number
// or other words after the blank, so the data bits are 8 unless it says 7.
#include "door/run/drop_lines.h"
#include "door/run/drop_reader_frame.h"
#include "door/run/drop_readers.h"
#include "door/terminal/door_info.h"
#include "door/terminal/number_value.h"

namespace {

constexpr std::size_t DorinfoLines = 12;

// True when a comma-separated setting after the speed is the digit 7.
bool SpeedLineSaysSevenBits(const std::string& settings) {
  std::size_t start = 0;
  while (start <= settings.size()) {
    std::size_t comma = settings.find(',', start);
    if (comma == std::string::npos) comma = settings.size();
    std::string setting = settings.substr(start, comma - start);
    std::size_t first = setting.find_first_not_of(' ');
    if (first != std::string::npos) setting = setting.substr(first);
    setting.erase(setting.find_last_not_of(' ') + 1);
    if (setting == "7") return true;
    start = comma + 1;
  }
  return false;
}

void ReadDorinfoSpeedLine(const std::string& line) {
  std::size_t blank = line.find(' ');
  std::string speed = blank == std::string::npos ? line : line.substr(0, blank);
  DoorInfo.BaudRate = RoundToInt32(LeadingNumber(speed));
  bool seven = blank != std::string::npos && SpeedLineSaysSevenBits(line.substr(blank + 1));
  DoorInfo.DataBits = seven ? 7 : 8;
}

}  // namespace

void ReadDorinfo() {
  DropLines file = BeginDropLinesRead(DorinfoLines);
  for (int skipped = 0; skipped < 3; ++skipped) ReadDropWholeLine(file);  // BBS, sysop
  std::string port = ReadDropWholeLine(file);
  DoorInfo.ComPortNumber = port.size() > 3 ? ToNumberField(LeadingNumber(port.substr(3, 1))) : 0;
  ReadDorinfoSpeedLine(ReadDropWholeLine(file));
  ReadDropNumber(file);  // network flag
  std::string firstName = ReadDropWholeLine(file);
  std::string lastName = ReadDropWholeLine(file);
  DoorInfo.UserCity = ReadDropWholeLine(file);
  // Any graphics value but 0 means ANSI: the kit tests for exactly 1 or 0.
  DoorInfo.GraphicsMode = ReadDropNumber(file) != 0 ? 1 : 0;
  DoorInfo.UserSecurity = RoundToInt16(ReadDropNumber(file));
  DoorInfo.MinutesAllowed = ToNumberField(ReadDropNumber(file));
  CheckDropLinesComplete(file, DorinfoLines);
  DoorInfo.UserName = firstName + " " + lastName;
  if (DoorInfo.BaudRate == 0) {
    DoorInfo.BaudRate = 1;
    DoorInfo.ComPortNumber = 0;
  }
  StartDropTimes();
  DoorInfo.PageBell = 0;
  DoorInfo.CallerAlarm = 0;
  DoorInfo.NodeNumber = 1;
  FinishDropRead();
}
