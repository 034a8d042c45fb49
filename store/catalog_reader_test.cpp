// Catalogue passes: lines as stored without their line ends, the end of the file
// seen before and after the last line, passes side by side, and the failures.
#include "store/catalog_reader.h"

#include <sys/stat.h>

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

TEST_F(CatalogReaderTest, LinesLongerThanOneReadAndManyLinesComeWhole) {
  std::string longLine(200000, 'x');
  std::string bytes = longLine + "\r\n";
  for (int i = 0; i < 30000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  Write("BIG.DAT", bytes);
  auto lines = ReadAll("BIG.DAT");
  ASSERT_EQ(lines.size(), 30001u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[12345], "line 12344");
  EXPECT_EQ(lines.back(), "line 29999");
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
