// Start-up and write-back failures that quote a configuration or drop-file
// path holding control bytes (an escape sequence, a bell): the local screen,
// standard error and the door log show each as a caret and its letter, and no
// cell, byte of standard error or log line holds a control byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "door/dos/control_bytes.h"
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/run/local_message.h"
#include "door/terminal/door_info.h"

namespace {

void ExpectNoControlByteOnTheScreen() {
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column)
      EXPECT_FALSE(IsControlByte(Video().cells[row - 1][column - 1].ch)) << row << "," << column;
}

std::string Configuration(const std::string& dropPath) {
  return dropPath + "\r\nBBS\r\nSam\r\nSysop\r\n";
}

}  // namespace

TEST_F(DoorRunTest, StartUpFailuresShowTheControlBytesOfAPathAsText) {
  struct Case {
    const char* what;
    std::string configName;
    std::function<void()> prepare;
    std::string shown;
  };
  const std::string hostileConfig = "\x1b]0;T\x07.CFG";
  const std::string hostileDrop = "DR\x07OP\x1b[2J.SYS";
  const std::string hostileDoorSys = "X\x1b]0;T\x07\x7f" "DOOR.SYS";
  const Case cases[] = {
      {"configuration absent", hostileConfig, [] {},
       "Configuration file ( ^[]0;T^G.CFG ) not found!"},
      {"configuration a folder", hostileConfig,
       [&] { std::filesystem::create_directory(hostileConfig); },
       "Configuration file ( ^[]0;T^G.CFG ) could not be read: ^[]0;T^G.CFG: not a regular file"},
      {"drop file absent", "door.cfg",
       [&] { WriteFile("door.cfg", Configuration(hostileDrop)); },
       "Could not find ( DR^GOP^[[2J.SYS )!"},
      {"drop file short", "door.cfg",
       [&] {
         WriteFile("door.cfg", Configuration(hostileDoorSys));
         WriteFile(hostileDoorSys, "COM0:\r\n0\r\n8\r\n");
       },
       "Drop file ( X^[]0;T^G^?DOOR.SYS ) is damaged: it has 3 lines, 30 are needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove_all(entry);
    c.prepare();
    VideoReset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartDoor({c.configName}), StartFailureExitCode);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(FindOnScreen(c.shown.substr(0, ScreenColumns)).first, 0) << ScreenText();
    ExpectNoControlByteOnTheScreen();
    EXPECT_EQ(reported, c.shown + "\n");
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{c.shown});
  }
}

TEST_F(DoorRunTest, AWriteBackFailureShowsTheControlBytesOfThePathAsText) {
  const std::string name = "\x1b[31mDOOR.SYS";
  ASSERT_EQ(StartWithDropFile(name, LocalDoorSys()), KitReturned);
  std::remove(name.c_str());
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  DoorInfo.ExitLine1Color = -1;
  VideoReset();
  std::filesystem::remove(DoorLogName);
  testing::internal::CaptureStderr();
  ASSERT_EQ(ExitDoor(), 0);
  const std::string reported = testing::internal::GetCapturedStderr();
  const std::string shown = "Could not write back ( ^[[31mDOOR.SYS ): ^[[31mDOOR.SYS: not a regular file";
  EXPECT_NE(FindOnScreen(shown).first, 0) << ScreenText();
  ExpectNoControlByteOnTheScreen();
  EXPECT_EQ(reported, shown + "\n");
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{shown});
}
