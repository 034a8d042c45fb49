// Drop and configuration files that are not what they should be: a FIFO, a
// device, a line far longer than any field, a file swapped during the run. The
// door reads only regular files and only what it needs, and says which file it
// refused; it neither hangs nor fills its memory. PCBOARD.SYS goes back in place.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/run/local_message.h"
#include "door/terminal/door_info.h"

namespace {

TEST_F(DoorRunTest, FilesThatAreNotRegularFilesEndTheStartNamingThem) {
  ASSERT_EQ(mkfifo("FIFO.SYS", 0600), 0);  // nobody writes it: a blocking open hangs
  ASSERT_EQ(mkfifo("FIFO.CFG", 0600), 0);
  struct Case {
    std::vector<std::string> words;
    std::string dropPath;  // named by door.cfg
    std::string dropContents;  // written when not empty
    std::string shown;
  };
  const Case cases[] = {
      {{"FIFO.CFG"}, "", "", "Configuration file ( FIFO.CFG ) could not be read: FIFO.CFG: not a "
                             "regular file"},
      {{"door.cfg"}, "FIFO.SYS", "",
       "Drop file ( FIFO.SYS ) could not be read: FIFO.SYS: not a regular file"},
      {{"door.cfg", "DOORSYS"}, "FIFO.SYS", "",
       "Drop file ( FIFO.SYS ) could not be read: FIFO.SYS: not a regular file"},
      {{"door.cfg"}, "/dev/zero", "",
       "Drop file ( /dev/zero ) could not be read: /dev/zero: not a regular file"},
      {{"door.cfg", "DOORSYS"}, "/dev/zero", "",
       "Drop file ( /dev/zero ) could not be read: /dev/zero: not a regular file"},
      {{"door.cfg"}, "DOOR.SYS", "COM0:\r\n0\r\n8\r\n1\r\n" + std::string(1 << 24, 'N') + "\r\n",
       "Drop file ( DOOR.SYS ) could not be read: DOOR.SYS: line 5 is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    if (!c.dropPath.empty()) WriteConfiguration(c.dropPath);
    if (!c.dropContents.empty()) WriteFile(c.dropPath, c.dropContents);
    VideoReset();
    EXPECT_EQ(StartDoor(c.words), StartFailureExitCode);
    EXPECT_NE(FindOnScreen(c.shown.substr(0, 80)).first, 0) << ScreenText();
  }
}

TEST_F(DoorRunTest, ADropFileSwappedForAFifoDuringTheRunIsReportedAtTheExit) {
  const std::pair<std::string, std::string> kinds[] = {{"DOOR.SYS", LocalDoorSys()},
                                                       {"PCBOARD.SYS", Pcb14Record()}};
  for (const auto& [name, contents] : kinds) {
    ASSERT_EQ(StartWithDropFile(name, contents), KitReturned) << name;
    std::remove(name.c_str());
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    DoorInfo.ExitLine1Color = -1;
    VideoReset();
    ASSERT_EQ(ExitDoor(), 0) << name;
    EXPECT_NE(FindOnScreen("Could not write back ( " + name + " ): " + name +
                           ": not a regular file").first, 0)
        << ScreenText();
    std::remove(name.c_str());
  }
}

}  // namespace
