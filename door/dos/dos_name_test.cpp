#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "door/dos/dos_find_entries.h"
#include "door/dos/dos_name.h"
#include "door/dos/dos_test_dir.h"
#include "door/dos/dos_wildcard.h"
#include "door/dos/test_processes.h"

namespace {

using DosNameTest = DosTestDir;

TEST_F(DosNameTest, ResolvesExistingEntriesWithoutRegardToCase) {
  Write("QUIHELP", "help");
  Write("DOOR.SYS", "x");
  std::filesystem::create_directories("Bbs/Node1");
  Write("Bbs/Node1/pcboard.sys", "y");
  struct Case {
    const char* dosName;
    const char* expected;
  } cases[] = {
      {"Quihelp.", "QUIHELP"},                          // trailing dot: no extension
      {"quihelp", "QUIHELP"},
      {"door.sys", "DOOR.SYS"},
      {"BBS\\NODE1\\PCBOARD.SYS", "Bbs/Node1/pcboard.sys"},  // DOS separators
      {"C:bbs/node1/Pcboard.Sys", "Bbs/Node1/pcboard.sys"},  // drive dropped
      {"./Door.Sys", "./DOOR.SYS"},
      {"bbs//node1/", "Bbs/Node1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveDosName(c.dosName), c.expected) << c.dosName;
}

TEST_F(DosNameTest, NewNamesKeepTheirSpellingUnderTheResolvedDirectory) {
  std::filesystem::create_directory("NODES");
  EXPECT_EQ(ResolveDosName("nodes/Quintar1.TXT"), "NODES/Quintar1.TXT");
  EXPECT_EQ(ResolveDosName("Message.txt"), "Message.txt");
  EXPECT_EQ(ResolveDosName("NewFile."), "NewFile");
  // Below a missing directory nothing is looked up, the spelling stays.
  EXPECT_EQ(ResolveDosName("Missing/Sub/File"), "Missing/Sub/File");
  EXPECT_EQ(ResolveDosName(""), "");
}

TEST_F(DosNameTest, AbsolutePathsStayAbsolute) {
  Write("DOOR.SYS", "x");
  std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(ResolveDosName(here + "/door.sys"), here + "/DOOR.SYS");
  EXPECT_EQ(ResolveDosName("C:\\"), "/");
}

TEST_F(DosNameTest, ExactSpellingWinsOverOtherCases) {
  Write("tag.txt", "lower");
  Write("TAG.TXT", "upper");
  EXPECT_EQ(ResolveDosName("tag.txt"), "tag.txt");
  EXPECT_EQ(ResolveDosName("TAG.TXT"), "TAG.TXT");
  EXPECT_EQ(ResolveDosName("Tag.Txt"), "TAG.TXT");  // first in byte order
}

TEST(DosWildcardTest, MatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "QUIHELP", true},          // names without a dot too
      {"*.*", "quintaro.dat", true},
      {"*", "QUIHELP", true},
      {"*", "quintaro.dat", false},      // no extension in the pattern: none allowed
      {"*.DAT", "quintaro.dat", true},
      {"*.DAT", "quintaro.da", false},
      {"QUI*.DAT", "QUILIST.DAT", true},
      {"QUI*.DAT", "QLIST.DAT", false},
      {"Q*X.DAT", "QUILIST.DAT", true},  // after * the rest of the part is ignored
      {"QUINTAR?.TXT", "Quintar1.txt", true},
      {"QUINTAR?.TXT", "Quintar.txt", true},   // ? at the end matches nothing too
      {"QUINTAR?.TXT", "Quintar12.txt", false},
      {"A?C", "AC", false},              // but not in the middle
      {"A?C", "ABC", true},
      {"DOOR.???", "DOOR.SY", true},
      {"DOOR.???", "DOOR.SYSX", false},
      {"Quihelp.", "QUIHELP", true},     // trailing dot: no extension
      {"Quihelp.", "QUIHELP.TXT", false},
      {"door.sys", "DOOR.SYS", true},
      {"door.sys", "DOOR.SYSX", false},
      {"*.gz", "notes.tar.gz", true},    // the last dot starts the extension
      {"NOTES.TAR", "notes.tar.gz", false},
      {"?", "", true},
      {"", "A", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosNameMatches(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
}

using DosFindEntriesTest = DosTestDir;

TEST_F(DosFindEntriesTest, ErrorCodesForMissingFilesAndPaths) {
  std::vector<std::string> found;
  EXPECT_EQ(DosFindEntries("NOFILE.TXT", 63, found), 2);
  EXPECT_EQ(DosFindEntries("*.TXT", 63, found), 18);
  EXPECT_EQ(DosFindEntries("NODIR\\FILE.TXT", 63, found), 3);
  EXPECT_EQ(DosFindEntries("NODIR\\*.*", 63, found), 3);
  Write("PLAIN", "");
  EXPECT_EQ(DosFindEntries("PLAIN\\X", 63, found), 3);  // a file is no directory
  EXPECT_TRUE(found.empty());
}

TEST_F(DosFindEntriesTest, AttributeMaskSelectsDirectoriesAndHiddenEntries) {
  std::filesystem::create_directory("SUBDIR");
  Write(".hidden", "h");
  Write("b.txt", "b");
  Write("A.TXT", "a");
  std::vector<std::string> found;
  struct Case {
    const char* pattern;
    uint8_t mask;
    std::vector<std::string> expected;
  } cases[] = {
      {"*.*", 0, {"A.TXT", "b.txt"}},
      {"*.*", DosAttrDirectory, {"A.TXT", "SUBDIR", "b.txt"}},
      {"*.*", DosAttrHidden, {".hidden", "A.TXT", "b.txt"}},
      {"*.*", 63, {".hidden", "A.TXT", "SUBDIR", "b.txt"}},
      {"subdir", 63, {"SUBDIR"}},
      {"subdir", 0, {}},
  };
  for (const Case& c : cases) {
    int result = DosFindEntries(c.pattern, c.mask, found);
    EXPECT_EQ(result, c.expected.empty() ? 2 : 0) << c.pattern << " mask " << int(c.mask);
    EXPECT_EQ(found, c.expected) << c.pattern << " mask " << int(c.mask);
  }
}

TEST_F(DosFindEntriesTest, SearchesInAResolvedDirectory) {
  std::filesystem::create_directories("Bbs/Node1");
  Write("Bbs/Node1/DOOR.SYS", "x");
  std::vector<std::string> found;
  EXPECT_EQ(DosFindEntries("C:BBS\\NODE1\\door.sys", 63, found), 0);
  EXPECT_EQ(found, std::vector<std::string>{"Bbs/Node1/DOOR.SYS"});
  EXPECT_EQ(DosFindEntries("bbs/*.*", 0, found), 18);  // only a directory there
}

// Root reads every directory: the search runs in a child that gave up root.
TEST_F(DosFindEntriesTest, UnreadableDirectoryIsNoPath) {
  std::filesystem::create_directory("LOCKED");
  Write("LOCKED/F", "");
  chmod("LOCKED", 0);
  chmod(".", 0755);
  int found = AsUnprivilegedUser([] {
    std::vector<std::string> entries;
    return DosFindEntries("LOCKED/*.*", 63, entries);
  });
  chmod("LOCKED", 0700);
  chmod(".", 0700);
  EXPECT_EQ(found, 3);
}

}  // namespace
