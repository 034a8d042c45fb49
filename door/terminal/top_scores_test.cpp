// The score table: the 43-byte records as the file holds them, the caller's
// record replaced or added, the listing best first from column 15, and files the
// table does not fit (more than 100 records, a torn last record).
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "door/dos/dos_files_io.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/top_scores.h"

namespace {

std::string Record(const std::string& name, double score, const std::string& date) {
  std::string bytes = name.substr(0, 25);
  bytes.resize(25, ' ');
  auto bits = std::bit_cast<uint64_t>(score);
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes + date;
}

class TopScoresTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(ClockSet("2024-03-09T12:00:00"));
    file = "SCORES.DAT";
  }
  void Store(double score) { TopScores(score, file); }
  // The rows of the screen that hold a listed line, trimmed.
  std::vector<std::string> ListedRows() {
    std::vector<std::string> rows;
    for (int row = 1; row <= 23; ++row)
      if (!ScreenRowTrimmed(row).empty()) rows.push_back(ScreenRowTrimmed(row));
    return rows;
  }
  std::string file;
};

TEST_F(TopScoresTest, RecordLayoutIsNameScoreAndDate) {
  StartLocalRun();
  DoorInfo.UserName = "ANNA BELL";
  Store(1234.5);
  const std::string bytes = ReadTestFile(file);
  ASSERT_EQ(bytes.size(), 43u);
  EXPECT_EQ(bytes.substr(0, 25), "ANNA BELL                ");
  // 1234.5 = 0x40934A0000000000, lowest byte first.
  EXPECT_EQ(bytes.substr(25, 8), std::string("\0\0\0\0\0\x4a\x93\x40", 8));
  EXPECT_EQ(bytes.substr(33, 10), "03-09-2024");
}

TEST_F(TopScoresTest, ListsBestFirstFromColumn15InLightCyan) {
  StartRemoteRun(1);
  WriteTestFile(file, Record("AL", 5, "01-01-1990") + Record("BO", 20, "01-01-1990") +
                      Record("CY", 12, "01-01-1990"));
  DoorInfo.UserName = "AL";
  Store(5);
  const std::string pad(14, ' ');
  const std::string blanks23(23, ' ');
  EXPECT_EQ(ListedRows(), (std::vector<std::string>{pad + "BO" + blanks23 + "    20",
                                                    pad + "CY" + blanks23 + "    12",
                                                    pad + "AL" + blanks23 + "    5"}));
  for (int column = 15; column <= 30; ++column) EXPECT_EQ(CellColour(1, column), 11);
  const std::string cyan = "\x1b[0;1;36m";
  EXPECT_EQ(CallerReceived(), cyan + pad + "BO" + blanks23 + "    20\r\n" + cyan + pad + "CY" +
                                  blanks23 + "    12\r\n" + cyan + pad + "AL" + blanks23 +
                                  "    5\r\n");
}

TEST_F(TopScoresTest, CallerInTheFileIsReplacedAndANewCallerIsAdded) {
  StartLocalRun();
  const std::string first = Record("AL", 5, "01-01-1990"), second = Record("BO", 20, "02-02-1991");
  WriteTestFile(file, first + second);
  DoorInfo.UserName = "  BO ";  // compared without leading and trailing blanks
  Store(3);
  EXPECT_EQ(ReadTestFile(file), first + Record("  BO ", 3, "03-09-2024"));

  VideoReset();
  DoorInfo.UserName = "CY";
  Store(-2.25);
  EXPECT_EQ(ReadTestFile(file),
            first + Record("  BO ", 3, "03-09-2024") + Record("CY", -2.25, "03-09-2024"));
  std::vector<std::string> rows = ListedRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].ends_with("   5"));
  EXPECT_TRUE(rows[1].ends_with("   3"));
  EXPECT_TRUE(rows[2].ends_with("   -2.25"));
}

TEST_F(TopScoresTest, ANameLongerThanTheFieldFindsItsOwnRecord) {
  StartLocalRun();
  DoorInfo.UserName = "BARTHOLOMEW JONATHAN QUINCY-SMYTHE";
  Store(1);
  Store(2);
  const std::string bytes = ReadTestFile(file);
  ASSERT_EQ(bytes.size(), 43u);
  EXPECT_EQ(bytes.substr(0, 25), "BARTHOLOMEW JONATHAN QUIN");
}

TEST_F(TopScoresTest, MoreThanAHundredRecordsListsTheBestHundredAndKeepsTheRest) {
  StartLocalRun();
  std::string contents;
  for (int i = 0; i < 120; ++i) contents += Record(std::string("P").append(std::to_string(i)), i, "01-01-1990");
  WriteTestFile(file, contents);
  DoorInfo.UserName = "NEWCOMER";
  Store(1000);
  const std::string bytes = ReadTestFile(file);
  ASSERT_EQ(bytes.size(), 121u * 43);
  EXPECT_EQ(bytes.substr(0, 120 * 43), contents);
  EXPECT_EQ(bytes.substr(120 * 43), Record("NEWCOMER", 1000, "03-09-2024"));
  // The listing scrolled by; the last rows show the lowest of the best hundred.
  EXPECT_TRUE(ScreenContains("P21" + std::string(26, ' ') + "21"));
  EXPECT_FALSE(ScreenContains("P20 "));
  EXPECT_EQ(VideoCursorRow(), 23);

  // The caller far behind the hundredth record is still found and replaced.
  DoorInfo.UserName = "P110";
  Store(-1);
  EXPECT_EQ(ReadTestFile(file).substr(110 * 43, 43), Record("P110", -1, "03-09-2024"));
  EXPECT_EQ(ReadTestFile(file).size(), 121u * 43);
}

TEST_F(TopScoresTest, BytesAfterTheLastWholeRecord) {
  StartLocalRun();
  const std::string records = Record("AL", 5, "01-01-1990") + Record("BO", 20, "01-01-1990");
  const std::string torn = "CY       \x01\x02";
  WriteTestFile(file, records + torn);
  DoorInfo.UserName = "AL";
  Store(7);
  // An existing caller's record is the only thing written: the torn tail stays.
  EXPECT_EQ(ReadTestFile(file), Record("AL", 7, "03-09-2024") + records.substr(43) + torn);

  // A new caller's record goes where the torn one began, as a whole record.
  DoorInfo.UserName = "DEE";
  Store(9);
  EXPECT_EQ(ReadTestFile(file),
            Record("AL", 7, "03-09-2024") + records.substr(43) + Record("DEE", 9, "03-09-2024"));
}

// A name that is not a file, or a link to nothing or to itself: the reason in
// light red, nothing created, and the door goes on.
TEST_F(TopScoresTest, AFileThatCannotBeOpenedIsReported) {
  const struct {
    const char* setUp;
    const char* shown;
  } cases[] = {
      {"directory", "SCORES.DAT: not a regular file"},
      {"dangling", "SCORES.DAT: a link to a file that does not exist"},
      {"loop", "SCORES.DAT: a loop of links"},
      {"device", "SCORES.DAT: not a regular file"},
  };
  for (const auto& c : cases) {
    StartLocalRun();
    std::filesystem::remove_all("SCORES.DAT");
    const std::string setUp = c.setUp;
    if (setUp == "directory") std::filesystem::create_directory("SCORES.DAT");
    if (setUp == "dangling") std::filesystem::create_symlink("NOWHERE.DAT", "SCORES.DAT");
    if (setUp == "loop") std::filesystem::create_symlink("SCORES.DAT", "SCORES.DAT");
    if (setUp == "device") std::filesystem::create_symlink("/dev/null", "SCORES.DAT");
    DoorInfo.UserName = "AL";
    Store(1);
    EXPECT_TRUE(ScreenContains(c.shown)) << setUp;
    EXPECT_EQ(CellColour(1, 1), 12) << setUp;
    EXPECT_FALSE(std::filesystem::exists("NOWHERE.DAT")) << setUp;
  }
}


// A server that is full says so only at the sync or the close of the score
// file: the score is reported as not written, with the system's reason, and the
// file keeps its old bytes exactly, whether the caller's record was to replace
// an old one, to be added, or to go over a torn tail.
TEST_F(TopScoresTest, AFailureOnlyAtTheSyncOrTheCloseLeavesTheOldBytes) {
  const std::string records = Record("AL", 5, "01-01-1990") + Record("BO", 20, "01-01-1990");
  const struct {
    const char* caller;
    std::string before;
  } cases[] = {
      {"AL", records},
      {"DEE", records},
      {"DEE", records + "CY       \x01\x02"},
  };
  CommitCalls failingSync;
  failingSync.sync = [](int) {
    errno = ENOSPC;
    return -1;
  };
  CommitCalls failingClose;
  failingClose.close = [](int fd) {
    close(fd);
    errno = EIO;
    return -1;
  };
  for (const CommitCalls& calls : {failingSync, failingClose}) {
    const std::string reason = calls.sync ? "No space left on device" : "Input/output error";
    for (const auto& c : cases) {
      StartLocalRun();
      WriteTestFile(file, c.before);
      DoorInfo.UserName = c.caller;
      SetCommitCalls(calls);
      Store(99);
      SetCommitCalls({});
      EXPECT_TRUE(ScreenContains("SCORES.DAT: cannot write the score: " + reason))
          << c.caller << " " << reason;
      EXPECT_EQ(ReadTestFile(file), c.before) << c.caller << " " << reason;
    }
  }
}

}  // namespace
