
#include <filesystem>

#include "door/dos/clock.h"
#include "door/dos/dos_byte_transforms.h"
#include "door/dos/dos_exit_code.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_find.h"
#include "door/dos/dos_find_entries.h"
#include "door/dos/dos_share.h"
#include "door/dos/dos_test_dir.h"
#include "door/dos/dos_translated_char.h"
#include "door/dos/dos_weekday.h"
#include "door/dos/video.h"
#include "door/machine/low_memory.h"

namespace {

// ---- DosFindFirst ----

class DosFindFirstTest : public DosTestDir {
 protected:
  int16_t Find(const std::string& pattern, int16_t attributes = 63) {
    int16_t result = -99;
    DosFindFirst(pattern + '\0', attributes, work_, result);
    EXPECT_EQ(work_.size(), 45u);
    return result;
  }
  std::string work_ = std::string(45, ' ');
};

TEST_F(DosFindFirstTest, ResultCodes) {
  Write("QUIHELP", "help text");
  std::filesystem::create_directory("SUBDIR");
  EXPECT_EQ(Find("NOFILE.TXT"), 2);
  EXPECT_EQ(Find("NODIR\\FILE.TXT"), 3);
  EXPECT_EQ(Find("*.XYZ"), 18);
  EXPECT_EQ(Find("Quihelp."), 0);
  EXPECT_EQ(Find("SUBDIR", 63), 0);  // a directory counts when asked for
  EXPECT_EQ(Find("SUBDIR", 0), 2);
}

TEST_F(DosFindFirstTest, TransferAreaDescribesTheFirstMatch) {
  Write("quintaro.dat", std::string(70000, 'x'));
  std::filesystem::last_write_time(
      "quintaro.dat", std::filesystem::file_time_type::clock::now());
  time_t now = time(nullptr);
  ASSERT_EQ(Find("QUIN*.DAT"), 0);
  EXPECT_EQ(work_.substr(1, 11), "QUIN????DAT");  // the search name, 8.3 form
  EXPECT_EQ(static_cast<uint8_t>(work_[12]), 63);
  EXPECT_EQ(static_cast<uint8_t>(work_[21]), DosAttrArchive);
  auto byteAt = [&](int i) { return static_cast<uint8_t>(work_[i]); };
  EXPECT_EQ(byteAt(26) | byteAt(27) << 8 | byteAt(28) << 16 | byteAt(29) << 24, 70000);
  EXPECT_EQ(std::string(work_.data() + 30), "QUINTARO.DAT");
  EXPECT_EQ(work_.substr(43), "  ");  // nothing past the 43 bytes of DOS's area
  std::tm local{};
  localtime_r(&now, &local);
  int date = byteAt(24) | byteAt(25) << 8;
  EXPECT_EQ(date >> 9, local.tm_year + 1900 - 1980);
  EXPECT_EQ(date >> 5 & 15, local.tm_mon + 1);
  EXPECT_EQ(date & 31, local.tm_mday);
  int time = byteAt(22) | byteAt(23) << 8;
  EXPECT_EQ(time >> 11, local.tm_hour);
}

TEST_F(DosFindFirstTest, DirectoryEntryAttributesAndShortWorkText) {
  std::filesystem::create_directory("Archive");
  ASSERT_EQ(Find("ARCHIVE"), 0);
  EXPECT_EQ(static_cast<uint8_t>(work_[21]), DosAttrDirectory);
  std::string tiny = "abc";
  int16_t attributes = 63, result = -1;
  DosFindFirst("ARCHIVE", attributes, tiny, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(tiny.size(), 3u);  // only the bytes there are written
}

// ---- sharing ----

uint8_t fakeDosVersion = 0;
void FakeDosVersion(CpuRegisters& regs) {
  if (regs.ah() == 0x30) regs.ax = fakeDosVersion;
}

class VectorGuard {
 public:
  VectorGuard() : saved_(GetVector(0x21)) {}
  ~VectorGuard() { SetVector(0x21, saved_); }

 private:
  InterruptVector saved_;
};

TEST(ShareTest, LoadedFromDosThreeOnAndWithoutDos) {
  VectorGuard guard;
  int16_t flag = 99;
  SetVector(0x21, FakeDosVersion);
  fakeDosVersion = 2;
  ShareInstalled(flag);
  EXPECT_EQ(flag, 0);
  fakeDosVersion = 3;
  ShareInstalled(flag);
  EXPECT_EQ(flag, -1);
  SetVector(0x21, nullptr);
  flag = 99;
  ShareInstalled(flag);
  EXPECT_EQ(flag, -1);
}

TEST(ShareTest, RetrySettingReachesTheFileLocks) {
  int16_t retries = 5, delay = 2;
  SetShareRetry(retries, delay);
  EXPECT_EQ(SharingRetries(), 5);
  EXPECT_EQ(SharingDelay(), 2);
  retries = 3;
  delay = 1;
  SetShareRetry(retries, delay);
  EXPECT_EQ(SharingRetries(), 3);
}

// ---- ShowTranslatedChar ----

std::string Identity() {
  std::string table(256, '\0');
  for (int i = 0; i < 256; ++i) table[i] = static_cast<char>(i);
  return table;
}

class TranslatedCharTest : public ::testing::Test {
 protected:
  void SetUp() override { VideoReset(); }
  void TearDown() override { VideoReset(); }
  // Shows one byte at the cursor (row, column); returns where it says it is.
  std::pair<int, int> Show(uint8_t byte, int row, int column,
                           const std::string& table = Identity()) {
    VideoSetCursor(row, column);
    std::string character(1, static_cast<char>(byte));
    int16_t r = 0, c = 0;
    ShowTranslatedChar(character, table, r, c);
    shown_ = character;
    EXPECT_EQ(r, VideoCursorRow());
    EXPECT_EQ(c, VideoCursorColumn());
    return {r, c};
  }
  static void PutText(int row, const std::string& text) {
    VideoSetCursor(row, 1);
    VideoWrite(text);
  }
  std::string shown_;
};

TEST_F(TranslatedCharTest, TabStopsAndTheLastColumn) {
  struct Case {
    int column, expected;
  } cases[] = {{1, 9}, {8, 9}, {9, 17}, {72, 73}, {76, 80}, {80, 80}};
  for (const Case& c : cases)
    EXPECT_EQ(Show(9, 3, c.column), std::make_pair(3, c.expected)) << c.column;
}

TEST_F(TranslatedCharTest, BackspaceBlanksTheCellBefore) {
  PutText(1, "Xabc");
  PutText(2, std::string(80, 'y'));
  EXPECT_EQ(Show(8, 1, 1), std::make_pair(1, 1));  // top-left: stays, blanked
  EXPECT_EQ(VideoCellAt(1, 1).ch, ' ');
  EXPECT_EQ(Show(8, 1, 4), std::make_pair(1, 3));
  EXPECT_EQ(VideoRowText(1).substr(0, 4), " a c");
  EXPECT_EQ(Show(8, 3, 1), std::make_pair(2, 80));  // wraps to the row above
  EXPECT_EQ(VideoCellAt(2, 80).ch, ' ');
  EXPECT_EQ(VideoCellAt(2, 79).ch, 'y');
}

TEST_F(TranslatedCharTest, FormFeedClearsTheTextAreaInTheAttributeUnderTheCursor) {
  for (int row = 1; row <= 25; ++row) PutText(row, "row " + std::to_string(row));
  VideoSetAttribute(0x1E);
  PutText(10, "colour");
  VideoSetAttribute(0x07);
  EXPECT_EQ(Show(12, 10, 2), std::make_pair(1, 1));
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(VideoRowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(VideoCellAt(row, 40).attr, 0x1E) << row;
  }
  EXPECT_EQ(VideoRowText(25).substr(0, 6), "row 25");
}

TEST_F(TranslatedCharTest, LineFeedOnRow24ScrollsTheTextAreaOnly) {
  for (int row = 1; row <= 25; ++row) PutText(row, "row " + std::to_string(row));
  VideoSetCursor(24, 7);
  EXPECT_EQ(Show('\n', 24, 7), std::make_pair(24, 7));
  EXPECT_EQ(VideoRowText(1).substr(0, 5), "row 2");
  EXPECT_EQ(VideoRowText(23).substr(0, 6), "row 24");
  EXPECT_EQ(VideoRowText(24), std::string(80, ' '));
  EXPECT_EQ(VideoRowText(25).substr(0, 6), "row 25");
}

TEST_F(TranslatedCharTest, CharacterOnTheStatusRowMovesUpIntoTheTextArea) {
  PutText(25, "status");
  PutText(24, "last");
  EXPECT_EQ(Show('Z', 25, 10), std::make_pair(24, 11));
  EXPECT_EQ(VideoRowText(23).substr(0, 4), "last");
  EXPECT_EQ(VideoRowText(24), std::string(80, ' '));
  EXPECT_EQ(VideoCellAt(25, 10).ch, 'Z');
}

TEST_F(TranslatedCharTest, TableTranslatesAndZeroOrFFHides) {
  std::string table = Identity();
  table['A'] = 'B';
  table['C'] = '\0';
  EXPECT_EQ(Show('A', 5, 5, table), std::make_pair(5, 6));
  EXPECT_EQ(shown_, "B");
  EXPECT_EQ(VideoCellAt(5, 5).ch, 'B');
  for (uint8_t hidden : {uint8_t('C'), uint8_t(0xFF)}) {
    ScreenCell before = VideoCellAt(5, 6);
    EXPECT_EQ(Show(hidden, 5, 6, table), std::make_pair(5, 6)) << int(hidden);
    EXPECT_EQ(VideoCellAt(5, 6), before);
  }
  EXPECT_EQ(shown_, "\xFF");
  Show('C', 5, 6, table);
  EXPECT_EQ(shown_, std::string(1, '\0'));  // the translated byte is stored back
}

TEST_F(TranslatedCharTest, EmptyCharacterOnlyReportsThePosition) {
  VideoSetCursor(7, 30);
  std::string character;
  int16_t row = 0, column = 0;
  ShowTranslatedChar(character, Identity(), row, column);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 30);
  EXPECT_TRUE(character.empty());
}

// ---- weekday ----

TEST(WeekdayTest, SundayIsOneSaturdayIsSeven) {
  struct Case {
    const char* moment;
    int16_t expected;
  } cases[] = {{"2024-01-07T12:00:00", 1}, {"2024-01-10T00:00:00", 4},
               {"2024-01-13T23:59:59", 7}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ClockSet(c.moment));
    int16_t weekday = 0;
    GetWeekday(weekday);
    EXPECT_EQ(weekday, c.expected) << c.moment;
  }
  ClockStart(ClockSetting{});  // the real clock again
}

// ---- exit code ----

int dosCalls = 0;
uint16_t lastAx = 0;
void RecordingDos(CpuRegisters& regs) {
  ++dosCalls;
  lastAx = regs.ax;
}

TEST(ExitCodeTest, TerminateRequestCarriesTheLowByteAndUnhooks) {
  VectorGuard guard;
  SetVector(0x21, RecordingDos);
  dosCalls = 0;
  int16_t code = 300;
  SetDosExitCode(code);
  EXPECT_NE(GetVector(0x21), RecordingDos);

  CpuRegisters other;
  other.ax = 0x0905;  // any other request passes unchanged, the hook stays
  CallInterrupt(0x21, other);
  EXPECT_EQ(dosCalls, 1);
  EXPECT_EQ(lastAx, 0x0905);
  EXPECT_NE(GetVector(0x21), RecordingDos);

  CpuRegisters terminate;
  terminate.ax = 0x4C00;
  CallInterrupt(0x21, terminate);
  EXPECT_EQ(dosCalls, 2);
  EXPECT_EQ(lastAx, 0x4C00 | 44);
  EXPECT_EQ(GetVector(0x21), RecordingDos);  // the saved vector is back
}

TEST(ExitCodeTest, SecondCallWinsAndHooksOnlyOnce) {
  VectorGuard guard;
  SetVector(0x21, RecordingDos);
  dosCalls = 0;
  int16_t first = 5, second = -1;
  SetDosExitCode(first);
  InterruptVector hook = GetVector(0x21);
  SetDosExitCode(second);
  EXPECT_EQ(GetVector(0x21), hook);
  CpuRegisters terminate;
  terminate.ax = 0x4C01;
  CallInterrupt(0x21, terminate);
  EXPECT_EQ(dosCalls, 1);  // the request went on once, not through two hooks
  EXPECT_EQ(lastAx, 0x4CFF);
}

// ---- byte transforms ----

TEST(ByteTransformTest, XorWithKeyCyclesTheKey) {
  std::string text(7, '\0');
  XorWithKey(text, "\x01\x02\x04");
  EXPECT_EQ(text, "\x01\x02\x04\x01\x02\x04\x01");
  std::string flipped(7, '\0');
  XorWithKeyFlip(flipped, "\x01\x02\x04");
  EXPECT_EQ(flipped, "\x81\x82\x84\x81\x82\x84\x81");
}

TEST(ByteTransformTest, XorFormsAreTheirOwnInverse) {
  const std::string original = "Quintaro \xDC\xDB\xFF\x00 end";
  int16_t mask = 0x1241;  // only the low byte counts
  std::string text = original;
  XorWithMask(text, mask);
  EXPECT_EQ(static_cast<uint8_t>(text[0]), uint8_t('Q' ^ 0x41));
  XorWithMask(text, mask);
  EXPECT_EQ(text, original);
  XorWithKey(text, "key");
  EXPECT_NE(text, original);
  XorWithKey(text, "key");
  EXPECT_EQ(text, original);
  XorWithKeyFlip(text, "K");
  XorWithKeyFlip(text, "K");
  EXPECT_EQ(text, original);
}

TEST(ByteTransformTest, EmptyTextOrKeyIsUnchanged) {
  std::string text = "abc", empty;
  int16_t mask = 0x55;
  XorWithKey(text, "");
  XorWithKeyFlip(text, "");
  EXPECT_EQ(text, "abc");
  XorWithMask(empty, mask);
  XorWithKey(empty, "k");
  ReverseInPlace(empty);
  EXPECT_EQ(empty, "");
}

TEST(ByteTransformTest, ReverseInPlace) {
  struct Case {
    std::string text, expected;
  } cases[] = {{"abcd", "dcba"}, {"abc", "cba"}, {"a", "a"}, {std::string("\0\xFF", 2), std::string("\xFF\0", 2)}};
  for (Case& c : cases) {
    ReverseInPlace(c.text);
    EXPECT_EQ(c.text, c.expected);
  }
}

}  // namespace
