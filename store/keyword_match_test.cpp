// The keyword window, the scan that runs past "El_Fin" to the end of the file,
// and the entry a match brings: two lines always, then up to "Simpre", at most 16.
#include "store/keyword_match.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(KeywordWindow, WordMustStartAtTheFifthCharacter) {
  struct Case {
    const char* line;
    const char* word;
    bool matches;
  };
  const Case cases[] = {
      {"<<< Modem Cards >>>", "MODEM", true},
      {"<<< Modem Cards >>>", "modem", true},  // both sides upper-cased
      {"<<< MODEM", "Modem", true},
      {"<<< Modem Cards >>>", "MOD", true},   // a beginning of the title
      {"<<< Modem Cards >>>", "ODEM", false},  // not at the fifth character
      {"<<<  Modem Cards >>>", "MODEM", false},
      {"xxxxMODEM", "MODEM", true},  // any line, not only titles
      {"Simpre", "PRE", true},       // shorter than n + 4: its last n characters
      {"Simpre", "SIMPRE", true},
      {"Simpre", "IMPRES", false},
      {"ab", "ABC", false},  // shorter than the word
      {"", "A", false},
      {"R#001", "", true},  // the empty word matches any line
      {"", "", true},
      {"<<< Mo\xe9m", "MO\xc9M", false},  // only ASCII letters change case
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineMatchesWord(c.line, c.word), c.matches) << c.line << " / " << c.word;
}

class KeywordScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "scanXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    file_ = std::filesystem::path(pattern) / "QUINTARO.DAT";
  }
  void TearDown() override {
    CatalogClose(reader_);
    std::filesystem::remove_all(file_.parent_path());
  }
  void Open(const std::vector<std::string>& lines) {
    std::ofstream out(file_, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    out.close();
    std::string error;
    ASSERT_TRUE(CatalogOpen(reader_, file_.string(), error)) << error;
  }
  // Each match with its entry: the match line first.
  std::vector<std::vector<std::string>> AllEntries(const std::string& word) {
    std::vector<std::vector<std::string>> entries;
    std::string match;
    std::vector<std::string> lines;
    while (FindNextMatch(reader_, word, match)) {
      ReadEntryLines(reader_, lines);
      lines.insert(lines.begin(), match);
      entries.push_back(lines);
    }
    EXPECT_TRUE(CatalogAtEnd(reader_));
    return entries;
  }
  CatalogReader reader_;
  std::filesystem::path file_;
};

std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back(stem + std::to_string(n));
  return lines;
}

TEST_F(KeywordScanTest, EntriesEndAtSimpreButTakeTheFirstTwoLinesWhatever) {
  Open({"R#001", "<<< Modem One >>>", "line 1", "line 2", "Simpre",  //
        "R#002", "<<< Modem Two >>>", "Simpre", "after", "Simpre", "R#003"});
  auto entries = AllEntries("MODEM");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (std::vector<std::string>{"<<< Modem One >>>", "line 1", "line 2"}));
  // "Simpre" as the first following line is taken; the next one ends the entry.
  EXPECT_EQ(entries[1], (std::vector<std::string>{"<<< Modem Two >>>", "Simpre", "after"}));
}

TEST_F(KeywordScanTest, SixteenLinesAtMostAndTheScanGoesOnFromTheSeventeenth) {
  std::vector<std::string> lines = {"R#001", "<<< Modem Long >>>"};
  for (const std::string& line : Numbered("desc ", 16)) lines.push_back(line);
  lines.push_back("<<< Modem seventeenth line");
  for (const std::string& line : Numbered("more ", 3)) lines.push_back(line);
  lines.push_back("Simpre");
  Open(lines);
  auto entries = AllEntries("MODEM");
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_EQ(entries[0].size(), 17u);
  EXPECT_EQ(entries[0][16], "desc 16");
  EXPECT_EQ(entries[1], (std::vector<std::string>{"<<< Modem seventeenth line", "more 1",
                                                  "more 2", "more 3"}));
}

TEST_F(KeywordScanTest, ElFinIsNotAnEndOfTheScan) {
  Open({"R#001", "<<< Disk >>>", "a", "b", "Simpre", "El_Fin", "<<< Modem Hidden >>>", "x",
        "y", "Simpre"});
  auto entries = AllEntries("MODEM");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0][0], "<<< Modem Hidden >>>");
}

TEST_F(KeywordScanTest, FileEndingInsideAnEntryEndsTheEntry) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> entry;
  };
  const Case cases[] = {
      {{"<<< Modem", "only"}, {"<<< Modem", "only"}},
      {{"<<< Modem", "one", "two", "three"}, {"<<< Modem", "one", "two", "three"}},
      {{"<<< Modem"}, {"<<< Modem"}},
  };
  for (const Case& c : cases) {
    CatalogClose(reader_);
    Open(c.lines);
    auto entries = AllEntries("MODEM");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], c.entry);
  }
}

TEST_F(KeywordScanTest, EmptyWordMatchesTheFirstLine) {
  Open({"R#001", "<<< Disk >>>", "a", "Simpre", "R#002"});
  std::string match;
  ASSERT_TRUE(FindNextMatch(reader_, "", match));
  EXPECT_EQ(match, "R#001");
}

}  // namespace
