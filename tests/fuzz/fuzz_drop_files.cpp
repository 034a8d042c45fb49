// The drop-file readers on any bytes: the first input byte picks the file name
// and the kind word of the command line, the rest is the drop file. The start-up
// must either return with a sane door record, whose exit then writes the file
// back and ends with code 0, or end the program with a non-zero code. COM1 and
// COM2 have simulated lines with carrier, so remote callers open their port.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "door/com/com.h"
#include "door/machine/com_ports.h"
#include "door/machine/simulated_line.h"
#include "door/run/door_command_line.h"
#include "door/run/door_exit.h"
#include "door/run/door_start.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_reset.h"
#include "tests/fuzz/fuzz_door_kit.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

struct DropChoice {
  const char* path;
  const char* kindWord;  // after the configuration name, "" for none
};

constexpr DropChoice DropChoices[] = {
    {"PCBOARD.SYS", ""},        // PCBoard 14 record
    {"PCBOARD.SYS", "PCB121"},  // PCBoard 12 record, caller on COM1
    {"PCBOARD.SYS", "PCB122"},  // PCBoard 12 record, caller on COM2
    {"DOOR.SYS", ""},
    {"CALLINFO.BBS", ""},
    {"DORINFO1.DEF", ""},
    {"door.sys", ""},           // lower case: read as a PCBoard 14 record
    {"DOOR.SYS", "RBBS"},       // a kind word that does not fit the file
};
constexpr size_t ChoiceCount = sizeof DropChoices / sizeof DropChoices[0];

int StartDoor(const DropChoice& choice) {
  std::vector<std::string> words{"quintarl", "door.cfg"};
  if (*choice.kindWord) words.push_back(choice.kindWord);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  SetDoorCommandLine(static_cast<int>(argv.size()), argv.data());
  ResetKit();
  return FuzzRunUntilEnd([] { DoorStart(); });
}

// What every reader promises the rest of the door.
void CheckStartedRecord() {
  FuzzExpect(DoorInfo.BaudRate >= 1, "baud rate below 1");
  FuzzExpect(std::isfinite(DoorInfo.TimeUpMinute) && std::isfinite(DoorInfo.TimeLeft),
             "time limit not a number");
  if (DoorInfo.TimeLongAllowance == 0)
    FuzzExpect(DoorInfo.TimeUpMinute >= 0 && DoorInfo.TimeUpMinute <= 1440,
               "time-up minute outside the day");
}

void ClosePorts() {
  for (int16_t port : {1, 2}) {
    int16_t status = 0;
    ComClose(port, status);
    RemoveUart(port);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzKitPrepare();
  const DropChoice& choice = DropChoices[data[0] % ChoiceCount];
  SimulatedLine com1, com2;
  InstallUart(1, &com1);
  InstallUart(2, &com2);
  FuzzWriteFile("door.cfg", std::string(choice.path) + "\r\nTHE FUZZ BBS\r\nSam\r\nSysop\r\n");
  FuzzWriteFile(choice.path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  int started = StartDoor(choice);
  if (started == FuzzReturned) {
    CheckStartedRecord();
    DoorInfo.ExitLine1Color = -1;  // no good-bye text: the write-back is what counts
    int ended = FuzzRunUntilEnd([] { DoorExit(); });
    FuzzExpect(ended == 0, "door exit ended with code " + std::to_string(ended));
    FuzzExpect(std::filesystem::exists(choice.path), "the write-back lost the drop file");
  } else {
    FuzzExpect(started > 0, "start-up failure with exit code " + std::to_string(started));
  }
  ClosePorts();
  FuzzKitFinish();
  return 0;
}
