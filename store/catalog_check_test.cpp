// The catalogue check: lengths as shipped pass whatever the contents, a file of
// another length or a missing file brings the altered-data screen, the door
// log's line naming the file and both lengths, and the quit.
#include "store/catalog_check.h"

#include <filesystem>
#include <fstream>

#include "door/dos/clock.h"
#include "door/terminal/door_log.h"
#include "door/terminal/kit_test_fixture.h"
#include "store/vendor_settings.h"

namespace {

void WriteFileOfLength(const std::string& name, long length, char fill = 'x') {
  std::ofstream(name, std::ios::binary) << std::string(length, fill);
}

class CatalogCheckTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    StartRemoteRun(0);  // plain text: the caller's bytes show every screen in order
    WriteFileOfLength(ProductFileName, std::stol(ExpectedProductFileLength));
    WriteFileOfLength(QuickListFileName, std::stol(ExpectedQuickListFileLength));
  }
};

TEST_F(CatalogCheckTest, ShippedLengthsPassWhateverTheContents) {
  EXPECT_EQ(RunUntilEnd(CheckCatalogFiles), KitReturned);
  WriteFileOfLength(ProductFileName, std::stol(ExpectedProductFileLength), 'y');
  EXPECT_EQ(RunUntilEnd(CheckCatalogFiles), KitReturned);
  EXPECT_EQ(CallerReceived(), "");
  EXPECT_FALSE(std::filesystem::exists(DoorLogName));
}

TEST_F(CatalogCheckTest, LengthsAreMatchedByNameInAnyLetterCase) {
  std::remove(ProductFileName.c_str());
  WriteFileOfLength("quintaro.dat", std::stol(ExpectedProductFileLength));
  EXPECT_EQ(RunUntilEnd(CheckCatalogFiles), KitReturned);
}

struct AlteredCase {
  const char* what;
  bool productFile;  // else the quick list
  long delta;        // added to the expected length; 0 removes the file
  // The door log's text, with %L for the length found and %E the expected one.
  const char* logged;
};

std::string WithLengths(std::string text, long found, const std::string& expected) {
  for (size_t at; (at = text.find("%L")) != std::string::npos;)
    text.replace(at, 2, std::to_string(found));
  for (size_t at; (at = text.find("%E")) != std::string::npos;) text.replace(at, 2, expected);
  return text;
}

// Each case ends the run (the door exit closes the port), so each is its own test.
class CatalogAlteredTest : public CatalogCheckTest,
                           public ::testing::WithParamInterface<AlteredCase> {};

TEST_P(CatalogAlteredTest, ShowsTheAlteredScreenWaitsForAKeyAndQuits) {
  const AlteredCase& c = GetParam();
  ASSERT_TRUE(ClockSet("2026-03-14T09:00:05"));
  ClockSetManual(9 * 3600 + 5);
  DoorInfo.TimeUpMinute = 10 * 60;
  DoorInfo.NodeNumber = 3;
  const std::string& file = c.productFile ? ProductFileName : QuickListFileName;
  const std::string& expected =
      c.productFile ? ExpectedProductFileLength : ExpectedQuickListFileLength;
  if (c.delta == 0)
    std::remove(file.c_str());
  else
    WriteFileOfLength(file, std::stol(expected) + c.delta);
  KeyboardPush("x");
  EXPECT_NE(RunUntilEnd(CheckCatalogFiles), KitReturned);
  std::string sent = CallerReceived();
  size_t altered =
      sent.find("Some One Has Altered The Data File!  Restore From Archive To Continue!");
  size_t where = sent.find("You May Down Load The File QUINTAR.ARJ From Vorlane BBS " +
                           VendorBbsPhone + ".");
  size_t prompt = sent.find("Press Any Key To Continue!");
  ASSERT_NE(altered, std::string::npos);
  ASSERT_NE(where, std::string::npos);
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_LT(altered, where);
  EXPECT_LT(where, prompt);
  // The pushed key was the answer: nothing waits for another one.
  EXPECT_EQ(KeyboardRead(), "");
  // One line for the sysop, who sees none of the screen on a head-less node.
  EXPECT_EQ(ReadTestFile(DoorLogName),
            "2026-03-14 09:00:05 node 3: " +
                WithLengths(c.logged, std::stol(expected) + c.delta, expected) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogAlteredTest,
                         ::testing::Values(
                             AlteredCase{"QuickListOneByteLonger", false, 1,
                                         "Catalogue altered: QUILIST.DAT is %L bytes, this "
                                         "build expects %E bytes (a new catalogue needs a "
                                         "door built for it)"},
                             AlteredCase{"ProductFileOneByteShorter", true, -1,
                                         "Catalogue altered: QUINTARO.DAT is %L bytes, this "
                                         "build expects %E bytes (a new catalogue needs a "
                                         "door built for it)"},
                             AlteredCase{"ProductFileMissing", true, 0,
                                         "Catalogue altered: QUINTARO.DAT: cannot open: No "
                                         "such file or directory, this build expects %E bytes "
                                         "(a new catalogue needs a door built for it)"}),
                         [](const ::testing::TestParamInfo<AlteredCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
