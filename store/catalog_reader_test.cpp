// Catalogue passes: lines as stored without their line ends, the end of the file
// seen before and after the last line, passes side by side, and the failures.
#include "store/catalog_reader.h"
#include "store/catalog_unreadable.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "door/terminal/kit_test_fixture.h"

namespace {

class CatalogReaderTest : public KitTest {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  std::vector<std::string> ReadAll(const std::string& name) {
    CatalogReader reader;
    std::string error, line;
    EXPECT_TRUE(CatalogOpen(reader, name, error)) << error;
    std::vector<std::string> lines;
    while (CatalogReadLine(reader, line)) lines.push_back(line);
    EXPECT_TRUE(CatalogAtEnd(reader));
    CatalogClose(reader);
    return lines;
  }
};

TEST_F(CatalogReaderTest, LinesComeAsStoredWithoutTheirLineEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR LF lines", "R#001\r\n<<< A >>>\r\nSimpre\r\n", {"R#001", "<<< A >>>", "Simpre"}},
      {"blanks kept", "  \r\n text \r\n\r\n", {"  ", " text ", ""}},
      {"bare LF", "a\nb\n", {"a", "b"}},
      {"last line without end", "a\r\nEl_Fin", {"a", "El_Fin"}},
      {"empty file", "", {}},
      {"Ctrl-Z ends the file", "a\r\nb\r\n\x1a" "after\r\n", {"a", "b"}},
      {"Ctrl-Z inside a line", "a\r\nbc\x1a" "d\r\n", {"a", "bc"}},
      {"CP437 bytes", "\xdc\xdc\xcd\r\n", {"\xdc\xdc\xcd"}},
  };
  for (const Case& c : cases) {
    Write("QUINTARO.DAT", c.bytes);
    EXPECT_EQ(ReadAll("QUINTARO.DAT"), c.lines) << c.what;
  }
}

TEST_F(CatalogReaderTest, ManyLinesAcrossReadsComeWhole) {
  std::string bytes;
  for (int i = 0; i < 30000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  Write("BIG.DAT", bytes);
  auto lines = ReadAll("BIG.DAT");
  ASSERT_EQ(lines.size(), 30000u);
  EXPECT_EQ(lines[12345], "line 12345");
  EXPECT_EQ(lines.back(), "line 29999");
}

// A line longer than any catalogue's is cut to its head and the rest skipped,
// wherever its end falls (several reads on, at the file's end, after a Ctrl-Z).
TEST_F(CatalogReaderTest, OverlongLinesGiveTheirHeadAndTheNextLineFollows) {
  const size_t most = LongestCatalogLine;
  const std::string full(most, 'x'), over(most + 1, 'y'), huge(300000, 'z');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"longest line whole", full + "\r\nnext\r\n", {full, "next"}},
      {"longest line, bare LF", full + "\nnext\n", {full, "next"}},
      {"one byte over", over + "\r\nnext\r\n", {over.substr(0, most), "next"}},
      {"over many reads", huge + "\r\nnext\r\n", {huge.substr(0, most), "next"}},
      {"last line, no end", "a\r\n" + huge, {"a", huge.substr(0, most)}},
      {"Ctrl-Z in the skipped part", huge + "\x1a" + "after\r\n", {huge.substr(0, most)}},
  };
  for (const Case& c : cases) {
    Write("QUINTARO.DAT", c.bytes);
    EXPECT_EQ(ReadAll("QUINTARO.DAT"), c.lines) << c.what;
  }
}

// A catalogue grown by a line without end while a pass is open: the pass holds
// a bounded buffer however much it skips.
TEST_F(CatalogReaderTest, AHugeLineDoesNotGrowThePass) {
  Write("QUINTARO.DAT", "first\r\n" + std::string(8 << 20, 'w') + "\r\nlast\r\n");
  CatalogReader reader;
  std::string error, line;
  ASSERT_TRUE(CatalogOpen(reader, "QUINTARO.DAT", error)) << error;
  size_t largest = 0;
  std::vector<std::string> lines;
  while (CatalogReadLine(reader, line)) {
    lines.push_back(line);
    largest = std::max(largest, reader.buffer.capacity());
  }
  CatalogClose(reader);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "last");
  EXPECT_LT(largest, size_t{1} << 20);
}

TEST_F(CatalogReaderTest, AtEndIsTrueOnlyOnceTheLastLineWasRead) {
  Write("QUILIST.DAT", "1\r\n2\r\n");
  CatalogReader reader;
  std::string error, line;
  ASSERT_TRUE(CatalogOpen(reader, "quilist.dat", error)) << error;  // any letter case
  EXPECT_FALSE(CatalogAtEnd(reader));
  EXPECT_TRUE(CatalogReadLine(reader, line));
  EXPECT_FALSE(CatalogAtEnd(reader));
  EXPECT_TRUE(CatalogReadLine(reader, line));
  EXPECT_EQ(line, "2");
  EXPECT_TRUE(CatalogAtEnd(reader));
  EXPECT_FALSE(CatalogReadLine(reader, line));
  EXPECT_EQ(line, "");
  CatalogClose(reader);
  EXPECT_FALSE(CatalogIsOpen(reader));
  EXPECT_TRUE(CatalogAtEnd(reader));
}

TEST_F(CatalogReaderTest, PassesSideBySideEachStartAtTheFirstLine) {
  Write("QUINTARO.DAT", "a\r\nb\r\nc\r\n");
  CatalogReader first, second;
  std::string error, line;
  ASSERT_TRUE(CatalogOpen(first, "QUINTARO.DAT", error));
  CatalogReadLine(first, line);
  CatalogReadLine(first, line);
  ASSERT_TRUE(CatalogOpen(second, "QUINTARO.DAT", error));
  CatalogReadLine(second, line);
  EXPECT_EQ(line, "a");
  CatalogReadLine(first, line);
  EXPECT_EQ(line, "c");
  // Opening a reader again starts it over.
  ASSERT_TRUE(CatalogOpen(first, "QUINTARO.DAT", error));
  CatalogReadLine(first, line);
  EXPECT_EQ(line, "a");
  CatalogClose(first);
  CatalogClose(second);
}

TEST_F(CatalogReaderTest, FilesThatCannotBeReadSayWhy) {
  std::filesystem::create_directory("QUILIST.DAT");
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"QUINTARO.DAT", "QUINTARO.DAT: cannot open"},
      {"QUILIST.DAT", "QUILIST.DAT: not a regular file"},
  };
  for (const Case& c : cases) {
    CatalogReader reader;
    std::string error;
    EXPECT_FALSE(CatalogOpen(reader, c.name, error)) << c.name;
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_FALSE(CatalogIsOpen(reader));
  }
}

TEST_F(CatalogReaderTest, UnreadableScreenShowsTheReasonCentredInLightRed) {
  StartRemoteRun(1);
  ShowCatalogUnreadable("QUINTARO.DAT: cannot open: No such file or directory");
  std::string text = "QUINTARO.DAT: cannot open: No such file or directory";
  auto at = FindOnScreen(text);
  EXPECT_EQ(at.first, 10);
  EXPECT_EQ(CellColour(at.first, at.second), 12);
  std::string sent = CallerReceived();
  EXPECT_NE(sent.find("\x1b[2J\x1b[H"), std::string::npos);
  // Cleared, nine line ends, the centred text in light red with its line end.
  EXPECT_NE(sent.find(std::string("\x1b[2J\x1b[H") + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"),
            std::string::npos)
      << sent;
  EXPECT_NE(sent.find(DoorInfo.AnsiCodes[12]), std::string::npos);
  EXPECT_NE(sent.find(text + "\r\n"), std::string::npos);
}

}  // namespace
