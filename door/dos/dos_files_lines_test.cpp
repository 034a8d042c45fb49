// The first lines of a file: line ends taken off, nothing read past the last
// line wanted, and names that are not regular files refused without a wait.
#include <sys/stat.h>
#include <unistd.h>

#include "door/dos/dos_files_lines.h"
#include "door/dos/dos_test_dir.h"

namespace {

class DosFirstLinesTest : public DosTestDir {};

TEST_F(DosFirstLinesTest, LinesAndTheirEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t maxLines;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", 30, {"a", "b"}},
      {"lf alone", "a\nb\n", 30, {"a", "b"}},
      {"last line without its end", "a\r\nb", 30, {"a", "b"}},
      {"empty lines count", "\r\n\r\nx\r\n", 30, {"", "", "x"}},
      {"commas and blanks kept", "  Bell, Anna \r\n", 30, {"  Bell, Anna "}},
      {"stops at the last line wanted", "1\r\n2\r\n3\r\n4\r\n", 2, {"1", "2"}},
      {"an empty file", "", 30, {}},
  };
  for (const Case& c : cases) {
    Write("DOOR.SYS", c.bytes);
    std::vector<std::string> lines = {"old"};
    std::string error;
    EXPECT_TRUE(DosReadFirstLines("DOOR.SYS", c.maxLines, lines, error)) << c.name << error;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST_F(DosFirstLinesTest, FindsTheFileWithoutRegardToCase) {
  Write("door.sys", "x\r\n");
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(DosReadFirstLines("DOOR.SYS", 30, lines, error)) << error;
  EXPECT_EQ(lines, std::vector<std::string>{"x"});
}

TEST_F(DosFirstLinesTest, ALongFileIsReadOnlyAsFarAsItsFirstLines) {
  // Line 3 is far longer than any buffer: it is never taken in whole.
  Write("DOOR.SYS", "1\r\n2\r\n" + std::string(1 << 22, 'z') + "\r\n");
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(DosReadFirstLines("DOOR.SYS", 2, lines, error)) << error;
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2"}));
}

TEST_F(DosFirstLinesTest, ALineWantedThatIsLongerThanAnyFieldIsRefused) {
  Write("DOOR.SYS", "1\r\n" + std::string(4096, 'a') + "\r\n" + std::string(5000, 'b'));
  std::vector<std::string> lines = {"kept"};
  std::string error;
  ASSERT_TRUE(DosReadFirstLines("DOOR.SYS", 2, lines, error)) << error;  // 4096 still fits
  EXPECT_EQ(lines[1].size(), 4096u);
  EXPECT_FALSE(DosReadFirstLines("DOOR.SYS", 3, lines, error));
  EXPECT_EQ(error, "DOOR.SYS: line 3 is longer than 4096 bytes");
}

TEST_F(DosFirstLinesTest, WhatIsNotARegularFileIsRefusedAndLeavesTheLines) {
  ASSERT_EQ(mkfifo("FIFO.SYS", 0600), 0);  // nobody writes it: a blocking open would hang
  std::filesystem::create_directory("DIR.SYS");
  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {{"FIFO.SYS", "FIFO.SYS: not a regular file"},
                        {"DIR.SYS", "DIR.SYS: not a regular file"},
                        {"MISSING.SYS", "MISSING.SYS: cannot open: No such file or directory"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"kept"};
    std::string error;
    EXPECT_FALSE(DosReadFirstLines(c.name, 30, lines, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
  }
}

}  // namespace
