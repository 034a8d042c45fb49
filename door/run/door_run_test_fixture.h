// Test fixture of the door start-up and exit: the kit fixture's temporary
// directory, frozen clock and thrown program end, plus files written and read
// back there, a start-up with a given command line, and a simulated line on
// COM1 for drop files that name a remote caller.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "door/run/door_command_line.h"
#include "door/run/door_exit.h"
#include "door/run/door_start.h"
#include "door/terminal/kit_test_fixture.h"

// The kit with the door's exit as its end of a run, as the start-up installs it:
// a lost caller, a hang-up or the time running out ends through the exit.
class KitWithExitTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    SetRunEndHandler(DoorExit);
  }
};

class DoorRunTest : public KitTest {
 protected:
  void TearDown() override {
    if (comInstalled_) {
      int16_t port = 1, status = 0;
      ComClose(port, status);
      RemoveUart(1);
      comInstalled_ = false;
    }
    KitTest::TearDown();
  }

  static void WriteFile(const std::string& name, const std::string& contents) {
    std::ofstream out(name, std::ios::binary);
    out << contents;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool FilePresent(const std::string& name) { return std::ifstream(name).good(); }

  // Lines joined with the given line end, the last one ended too.
  static std::string Lines(const std::vector<std::string>& lines,
                           const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
  }

  // A configuration file naming the drop file, written as door.cfg.
  static void WriteConfiguration(const std::string& dropPath) {
    WriteFile("door.cfg", Lines({dropPath, "THE TEST BBS", "Sam", "Sysop"}));
  }

  // A caller on COM1 over the simulated line, for drop files that name COM1.
  void ConnectCom1() {
    InstallUart(1, &line);
    comInstalled_ = true;
  }

  // DoorStart with these words after the program name; the exit code when it
  // ended the program, KitReturned when it returned.
  int StartDoor(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("quintarl")};
    for (std::string& word : words) argv.push_back(word.data());
    SetDoorCommandLine(static_cast<int>(argv.size()), argv.data());
    ResetKit();
    return RunUntilEnd([] { DoorStart(); });
  }
  // A start-up on door.cfg naming dropPath, which holds contents.
  int StartWithDropFile(const std::string& dropPath, const std::string& contents,
                        const std::string& kindWord = "") {
    WriteConfiguration(dropPath);
    WriteFile(dropPath, contents);
    if (kindWord.empty()) return StartDoor({"door.cfg"});
    return StartDoor({"door.cfg", kindWord});
  }

  // The door exit as the program runs it: the exit code, or KitReturned.
  int ExitDoor() {
    return RunUntilEnd([] { DoorExit(); });
  }

  // Every line of the screen that holds text, in screen order.
  static std::vector<std::string> ScreenLines() {
    std::vector<std::string> lines;
    for (int row = 1; row <= ScreenRows; ++row)
      if (!ScreenRowTrimmed(row).empty()) lines.push_back(ScreenRowTrimmed(row));
    return lines;
  }

 private:
  bool comInstalled_ = false;
};
