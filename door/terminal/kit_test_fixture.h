// Test fixture of the door kit: a fresh kit and door record with the tables that the
// start-up builds, a blank virtual screen, an empty keyboard, a frozen clock at
// noon, a temporary working directory, and a program end that comes back to the
// test as a thrown ProgramEnded. A remote run puts a UART with a simulated line
// on COM1 and opens it as the door start-up would. No exit is installed: a run
// ends as the terminal ends it alone (the run layer's tests install the exit).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "door/com/com.h"
#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/program_end.h"
#include "door/dos/signals.h"
#include "door/dos/video.h"
#include "door/com/com.h"
#include "door/machine/com_ports.h"
#include "door/machine/simulated_line.h"
#include "door/terminal/door_info.h"
#include "door/terminal/door_log.h"
#include "door/terminal/kit_reset.h"
#include "door/terminal/kit_tables.h"
#include "door/terminal/local_screen.h"
#include "door/terminal/output.h"
#include "door/terminal/remote.h"
#include "door/terminal/run_end.h"

// Thrown by the test program-end hook; code is the program's exit code.
struct ProgramEnded {
  int code;
};

// What RunUntilEnd gives when the operation returned instead of ending.
constexpr int KitReturned = -100000;
constexpr double KitTestNoon = 12 * 3600.0;

// The tables and constants DoorStart builds before the first output.
inline void KitTestFillTables() { FillKitTables(); }

// Whole files of the test's directory, byte for byte.
inline void WriteTestFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
inline std::string ReadTestFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatformOnce();
    ForgetHangupSignal();
    ResetKit();
    KitTestFillTables();
    VideoReset();
    SetRunEndHandler(nullptr);  // no exit: the run layer's tests install theirs
    TerminalStart();
    KeyboardClear();
    ClockSetManual(KitTestNoon);
    programEnds_ = 0;
    SetProgramEndHook([this](int code) {
      ++programEnds_;
      throw ProgramEnded{code};
    });
    EnterTemporaryDirectory();
    // An hour left at noon, so no time warning interferes unless a test wants one.
    DoorInfo.TimeUpMinute = 13 * 60;
    DoorInfo.TimeLeft = 60;
    DoorInfo.UserName = "TEST CALLER";
    DoorInfo.SysopName = "TEST SYSOP";
    DoorInfo.ProgramName = "TESTDOOR";
    DoorInfo.ProgramVersion = "1.0";
    DoorInfo.TimeIn = "12:00";
    DoorInfo.ExitLine1Color = -1;  // no good-bye text unless a test asks for it
  }

  void TearDown() override {
    if (uartInstalled_) {
      int16_t port = 1, status = 0;
      ComClose(port, status);
      RemoveUart(1);
      uartInstalled_ = false;
    }
    ForgetHangupSignal();
    LeaveTemporaryDirectory();
  }

  // A local run: nothing goes to a port, the carrier counts as present.
  void StartLocalRun(int graphicsMode = 1) {
    DoorInfo.BaudRate = 1;
    DoorInfo.GraphicsMode = graphicsMode;
    DoorInfo.ComPortName = "COM0:";
  }

  // A remote caller on COM1 over the simulated line, the port opened by the kit.
  // A test's own line (a member of its fixture, so it outlives TearDown) may
  // stand in for the fixture's.
  void StartRemoteRun(int graphicsMode = 1, int32_t baudRate = 2400,
                      SimulatedLine* which = nullptr) {
    InstallSimulatedLine(which);
    DoorInfo.BaudRate = baudRate;
    DoorInfo.GraphicsMode = graphicsMode;
    DoorInfo.ComPortName = "COM1:";
    DoorInfo.ComPortNumber = 1;
    DoorInfo.DataBits = 8;
    OpenComPort();
    (which ? which : &line)->TakeSent();
  }

  // The UART with the simulated line on COM1, not opened yet.
  void InstallSimulatedLine(SimulatedLine* which = nullptr) {
    InstallUart(1, which ? which : &line);
    uartInstalled_ = true;
  }

  // Runs fn; the exit code when it ended the program, KitReturned when it returned.
  int RunUntilEnd(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const ProgramEnded& end) {
      return end.code;
    }
    return KitReturned;
  }

  // How often the program ended since the test began.
  int ProgramEnds() const { return programEnds_; }

  // Everything the caller received since the last call.
  std::string CallerReceived() { return line.TakeSent(); }

  SimulatedLine line;

 public:
  // Screen reading, also for helper functions outside a test body.
  // The 80 bytes of a screen row, and the same without trailing blanks.
  static std::string ScreenRow(int row) { return VideoRowText(row); }
  static std::string ScreenRowTrimmed(int row) {
    std::string text = VideoRowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The whole screen as rows joined by '\n', trailing blanks dropped.
  static std::string ScreenText() {
    std::string text;
    for (int row = 1; row <= ScreenRows; ++row) text += ScreenRowTrimmed(row) + "\n";
    return text;
  }
  // The texts of the door log's lines, without their date, time and node.
  static std::vector<std::string> LoggedTexts() {
    std::vector<std::string> texts;
    const std::string log = ReadTestFile(DoorLogName);
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      const std::size_t text = line.find(": ");
      texts.push_back(text == std::string::npos ? "<no text> " + line : line.substr(text + 2));
      start = end + 2;
    }
    return texts;
  }
  static bool ScreenContains(const std::string& text) {
    return ScreenText().find(text) != std::string::npos;
  }
  static uint8_t CellAttr(int row, int column) { return VideoCellAt(row, column).attr; }
  static int CellColour(int row, int column) { return CellAttr(row, column) & 0x0F; }
  static char CellChar(int row, int column) {
    return static_cast<char>(VideoCellAt(row, column).ch);
  }
  // Row and column of the first cell where text starts, {0, 0} when absent.
  static std::pair<int, int> FindOnScreen(const std::string& text) {
    for (int row = 1; row <= ScreenRows; ++row) {
      auto at = VideoRowText(row).find(text);
      if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
    }
    return {0, 0};
  }

 private:
  static void StartPlatformOnce() {
    static bool started = false;
    if (started) return;
    DoorSettings settings;
    settings.console.choice = ConsoleChoice::None;  // a test never draws on the host terminal
    PcPlatformStart(settings);
    started = true;
  }

  void EnterTemporaryDirectory() {
    previousDirectory_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temporaryDirectory_ = pattern;
    std::filesystem::current_path(temporaryDirectory_);
  }

  void LeaveTemporaryDirectory() {
    if (temporaryDirectory_.empty()) return;
    std::filesystem::current_path(previousDirectory_);
    std::error_code ignored;
    std::filesystem::remove_all(temporaryDirectory_, ignored);
    temporaryDirectory_.clear();
  }

  bool uartInstalled_ = false;
  int programEnds_ = 0;
  std::filesystem::path previousDirectory_, temporaryDirectory_;
};
