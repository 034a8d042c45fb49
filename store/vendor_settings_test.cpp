// The shipped vendor data against the store's settings and the catalogue format
// the store functions rely on. A data edit that changes a length, or breaks a
// record, fails here before it fails a user.
#include "store/vendor_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path DataDirectory =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data";

// The catalogue the build measured (data/ unless QUINTARO_CATALOGUE_DIR names
// another folder).
const std::filesystem::path CatalogueDirectory = QUINTARO_CATALOGUE_DIR;

std::string ReadFrom(const std::filesystem::path& directory, const std::string& name) {
  std::ifstream in(directory / name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string ReadShipped(const std::string& name) { return ReadFrom(DataDirectory, name); }

// The lines of a CR LF file; false when a line end is not CR LF.
bool SplitCrLf(const std::string& text, std::vector<std::string>& lines) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) return false;
    std::string line = text.substr(start, end - start);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
      return false;
    lines.push_back(line);
    start = end + 2;
  }
  return true;
}

TEST(ShippedData, CatalogueLengthsMatchTheSettings) {
  const std::string product = ReadFrom(CatalogueDirectory, ProductFileName);
  const std::string quickList = ReadFrom(CatalogueDirectory, QuickListFileName);
  ASSERT_FALSE(product.empty());
  ASSERT_FALSE(quickList.empty());
  EXPECT_EQ(std::to_string(product.size()), ExpectedProductFileLength);
  EXPECT_EQ(std::to_string(quickList.size()), ExpectedQuickListFileLength);
  // The shipped catalogue's lengths have the settings' form, whatever
  // catalogue this build is for.
  EXPECT_EQ(std::to_string(ReadShipped(ProductFileName).size()).size(), 5u);
  EXPECT_EQ(std::to_string(ReadShipped(QuickListFileName).size()).size(), 4u);
}

TEST(ShippedData, ProductRecordsAreWellFormedAndTheSuggestedWordsFindTitles) {
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitCrLf(ReadShipped(ProductFileName), lines));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "El_Fin");
  std::vector<std::string> titles;
  int record = 0;
  for (size_t i = 0; i + 1 < lines.size();) {
    std::string number = std::to_string(++record);
    ASSERT_EQ(lines[i], "R#" + std::string(3 - std::min<size_t>(3, number.size()), '0') + number)
        << "line " << i + 1;
    ASSERT_EQ(lines[i + 1].rfind("<<< ", 0), 0u) << "line " << i + 2;
    titles.push_back(lines[i + 1].substr(4));
    size_t end = i + 2;
    while (end < lines.size() && lines[end] != "Simpre") ++end;
    ASSERT_LT(end, lines.size()) << "record " << record << " has no end";
    EXPECT_GE(end - (i + 2), 2u) << "record " << record;  // two lines after the title
    i = end + 1;
  }
  const char* words[] = {"Information", "Membership", "Modem",   "Floppy Drive",
                         "Hard Drive",  "CD Rom",     "Tape",    "Controller",
                         "Video",       "Keyboard",   "Computer", "Copier",
                         "Toners",      "Service",    "Programs", "Software"};
  for (const char* word : words) {
    bool found = false;
    for (const std::string& title : titles) found = found || title.rfind(word, 0) == 0;
    EXPECT_TRUE(found) << word;
  }
}

TEST(ShippedData, QuickListNumbersNameProductRecords) {
  std::vector<std::string> products, list;
  ASSERT_TRUE(SplitCrLf(ReadShipped(ProductFileName), products));
  ASSERT_TRUE(SplitCrLf(ReadShipped(QuickListFileName), list));
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), "El_Fin");
  int pauses = 0;
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i] == "Put_Pause") {
      ++pauses;
      continue;
    }
    ASSERT_LE(list[i].size(), 3u) << "line " << i + 1;
    std::string key = "R#" + std::string(3 - list[i].size(), '0') + list[i];
    EXPECT_NE(std::find(products.begin(), products.end(), key), products.end()) << key;
    ASSERT_EQ(list[i + 1].rfind("<<<", 0), 0u) << "line " << i + 2;
    // "    Description    " goes before it: the line must still fit the screen.
    EXPECT_LE(list[i + 1].size() + 19, 79u) << "line " << i + 2;
    ++i;
  }
  EXPECT_GE(pauses, 3);
}

TEST(ShippedData, LocalSetUpFilesAreWhatTheStoreReads) {
  std::vector<std::string> config, drop, help;
  ASSERT_TRUE(SplitCrLf(ReadShipped("QUINTARO.CFG"), config));
  ASSERT_EQ(config.size(), 4u);
  EXPECT_EQ(config[0], "DOOR.SYS");
  EXPECT_EQ(config[1], "Vorlane BBS");
  ASSERT_TRUE(SplitCrLf(ReadShipped("DOOR.SYS"), drop));
  ASSERT_EQ(drop.size(), 30u);
  EXPECT_EQ(drop[0], "COM0:");
  EXPECT_EQ(drop[19], "GR");
  ASSERT_TRUE(SplitCrLf(ReadShipped("QUIHELP"), help));
  EXPECT_GT(help.size(), 50u);  // more than two screens: the viewer's paging shows
}

}  // namespace
