// Caller input on a simulated line: the first input byte picks the operation
// (InputLine or LightbarMenu) and its settings, the rest is what the caller
// types. The operation runs again and again; once the bytes are used up the
// caller hangs up. An answer left waiting for more ends on the keyboard
// time-out (InputLine) or on a key the sysop presses ten minutes later (the
// menu has no time-out), both on the frozen clock. Each answer must keep its
// limits, and the run may end only through the door exit, with code 0.
#include <string>
#include <vector>

#include "door/com/com.h"
#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/machine/com_ports.h"
#include "door/machine/simulated_line.h"
#include "door/terminal/door_info.h"
#include "door/terminal/input_line.h"
#include "door/terminal/lightbar_menu.h"
#include "door/terminal/remote.h"
#include "tests/fuzz/fuzz_door_kit.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Settings byte: bit 0 operation, bit 1 ANSI caller, bit 2 upper-case input,
// bits 3-4 the line's length limit or the menu's size, bit 5 prompt mode or centring.
struct InputSettings {
  bool menu;
  int graphicsMode;
  int upperCase;
  int limit;      // InputLine: 0 none, -1 one key
  int itemCount;  // LightbarMenu
  int mode;       // InputLine: 0 prompt and answer on one line, 1 answer below
  int centre;     // LightbarMenu
};

constexpr int Limits[] = {0, -1, 5, 40};
constexpr int ItemCounts[] = {1, 3, 7, 22};
// Each answer takes at least one byte; past this many the input has proved enough.
constexpr int MaxAnswers = 300;

InputSettings ReadSettings(uint8_t byte) {
  InputSettings s;
  s.menu = byte & 0x01;
  s.graphicsMode = (byte >> 1) & 1;
  s.upperCase = (byte >> 2) & 1;
  s.limit = Limits[(byte >> 3) & 3];
  s.itemCount = ItemCounts[(byte >> 3) & 3];
  s.mode = (byte >> 5) & 1;
  s.centre = (byte >> 5) & 1;
  return s;
}

void StartRemoteCaller(SimulatedLine& line, const InputSettings& s) {
  InstallUart(1, &line);
  DoorInfo.BaudRate = 2400;
  DoorInfo.GraphicsMode = s.graphicsMode;
  DoorInfo.ComPortName = "COM1:";
  DoorInfo.ComPortNumber = 1;
  DoorInfo.DataBits = 8;
  DoorInfo.UpperCaseInput = s.upperCase;
  DoorInfo.TimeUpMinute = 13 * 60;  // an hour left: the keyboard time-out comes first
  DoorInfo.TimeLeft = 60;
  DoorInfo.UserName = "FUZZ CALLER";
  DoorInfo.SysopName = "FUZZ SYSOP";
  DoorInfo.ProgramName = "FUZZDOOR";
  DoorInfo.ProgramVersion = "1.0";
  DoorInfo.TimeIn = "12:00";
  DoorInfo.ExitLine1Color = -1;
  OpenComPort();
}

void CheckCursor() {
  FuzzExpect(VideoCursorRow() >= 1 && VideoCursorRow() <= 25 && VideoCursorColumn() >= 1 &&
                 VideoCursorColumn() <= 80,
             "cursor off the screen");
}

void CheckLine(const InputSettings& s) {
  const std::string& text = DoorInfo.InputText;
  if (s.limit > 0)
    FuzzExpect(static_cast<int>(text.size()) <= s.limit, "answer longer than its limit");
  if (s.limit == -1) FuzzExpect(text.size() <= 1, "one-key answer of several keys");
  for (char c : text) {
    FuzzExpect(c != '\r', "Enter kept in the answer");
    if (s.upperCase) FuzzExpect(!(c >= 'a' && c <= 'z'), "lower case in an upper-cased answer");
  }
}

std::vector<std::string> MenuItems(int count) {
  std::vector<std::string> items{""};
  for (int i = 1; i <= count; ++i) items.push_back("Item number " + std::to_string(i));
  return items;
}

bool CallerTypedAll() {
  int16_t port = 1, count = 0, status = 0;
  ComRxCount(port, count, status);
  return status == 0 && count == 0;
}

// One answer; false when the run ended.
bool AnswerOnce(SimulatedLine& line, const InputSettings& s,
                const std::vector<std::string>& items) {
  if (CallerTypedAll()) line.SetCarrier(false);
  int ended;
  if (s.menu) {
    std::string prompt = "Choose:";
    int count = s.itemCount, choice = 0;
    ended = FuzzRunUntilEnd(
        [&] { LightbarMenu(items, s.centre, 9, count, prompt, 10, choice); });
    // The bar wraps where it is drawn; a plain caller's place is only counted.
    if (ended == FuzzReturned && s.graphicsMode == 1)
      FuzzExpect(choice >= 1 && choice <= s.itemCount,
                 "menu choice " + std::to_string(choice) + " outside the menu");
  } else {
    int limit = s.limit;
    ended = FuzzRunUntilEnd([&] { InputLine("Your answer: ", s.mode, limit, 14); });
    if (ended == FuzzReturned) CheckLine(s);
  }
  CheckCursor();
  if (ended == FuzzReturned) return true;
  FuzzExpect(ended == 0, "the run ended with code " + std::to_string(ended));
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // More than the driver's receive ring holds would only be dropped on arrival.
  if (size == 0 || size > 8000) return 0;
  FuzzKitPrepare();
  InputSettings s = ReadSettings(data[0]);
  SimulatedLine line;
  StartRemoteCaller(line, s);
  line.Type(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  KeyboardPushAt(ClockAbsoluteSeconds() + 600, "\r");
  std::vector<std::string> items = MenuItems(s.itemCount);
  int answers = 0;
  while (answers < MaxAnswers && AnswerOnce(line, s, items)) ++answers;
  int16_t port = 1, status = 0;
  ComClose(port, status);
  RemoveUart(1);
  FuzzKitFinish();
  return 0;
}
