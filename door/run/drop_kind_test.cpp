// The drop-file kind from the path and the command line's override words.
#include "door/run/drop_kind.h"

#include <gtest/gtest.h>

TEST(DropFileKind, PathEndThenOverrideWords) {
  struct Case {
    const char* path;
    const char* commandLine;
    const char* kind;
  };
  const Case cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", "DOOR.CFG", "PCB14"},
      {"C:\\WC\\DOOR.SYS", "DOOR.CFG", "DOORSYS"},
      {"C:\\WC\\CALLINFO.BBS", "DOOR.CFG", "WILDCAT"},
      {"C:\\RBBS\\DORINFO1.DEF", "DOOR.CFG", "RBBS"},
      {"/bbs/node1/door.sys", "DOOR.CFG", "DOORSYS"},  // DOS names know no case
      {"/bbs/node1/Dorinfo1.Def", "DOOR.CFG", "RBBS"},
      {"/bbs/node1/callinfo.bbs", "DOOR.CFG", "WILDCAT"},
      {"/bbs/node1/pcboard.sys", "DOOR.CFG", "PCB14"},
      {"/bbs/node1/xdoor.sys", "DOOR.CFG", "DOORSYS"},  // an ending, as before
      {"C:\\BBS\\DROP.DAT", "DOOR.CFG", "PCB14"},  // no match keeps PCB14
      {"PCBOARD.SYS", "DOOR.CFG PCB121", "PCB121"},
      {"PCBOARD.SYS", "DOOR.CFG PCB122", "PCB122"},
      {"PCBOARD.SYS", "RBBS.CFG", "RBBS"},  // also inside the file name
      {"DOOR.SYS", "DOOR.CFG RBBS WILDCAT", "WILDCAT"},
      {"DOOR.SYS", "DOOR.CFG WILDCAT RBBS", "WILDCAT"},  // table order, not word order
      {"CALLINFO.BBS", "DOOR.CFG DOORSYS", "DOORSYS"},
      {"DOOR.SYS", "DOOR.CFG doorsys rbbs", "DOORSYS"},  // the caller upper-cases
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDropFileKind(c.path, c.commandLine), c.kind) << c.path << " | " << c.commandLine;
}

TEST(DropFileKind, NamesThatNameAKind) {
  for (const char* path : {"DOOR.SYS", "/bbs/node1/door32.sys", "C:\\PCB\\PCBOARD.SYS", "Callinfo.Bbs",
                           "dorinfo1.def", "xdoor.sys"})
    EXPECT_TRUE(DropFileNameNamesKind(path)) << path;
  for (const char* path : {"NODE1.DAT", "DOOR.SYS.BAK", "DORINFO2.DEF", "", "door"})
    EXPECT_FALSE(DropFileNameNamesKind(path)) << path;
}
