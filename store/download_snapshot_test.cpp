// The download's copy: the tag file's bytes in a folder of its own, and gone
// however the run ends, also when it ends before the store gets control back.
#include "store/download_snapshot.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "door/dos/program_end.h"
#include "door/terminal/kit_test_fixture.h"

namespace {

namespace fs = std::filesystem;

class DownloadSnapshotTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    fs::create_directory("tmp");
    setenv("TMPDIR", (fs::current_path() / "tmp").c_str(), 1);
  }
  void TearDown() override {
    RemoveDownloadSnapshot();
    unsetenv("TMPDIR");
    KitTest::TearDown();
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
};

TEST_F(DownloadSnapshotTest, TheCopyIsPrivateAndGoesWithItsFolder) {
  const std::string bytes = std::string("one\r\n\xff\x1a\0two", 11);
  std::string path, error;
  ASSERT_TRUE(MakeDownloadSnapshot("Quintar2.TXT", bytes, path, error)) << error;
  const fs::path copy = path;
  EXPECT_EQ(copy.filename(), "Quintar2.TXT");
  EXPECT_EQ(copy.parent_path().parent_path(), fs::current_path() / "tmp");
  EXPECT_EQ(ReadTestFile(path), bytes);
  EXPECT_EQ(Mode(copy.parent_path()), 0700u);
  EXPECT_EQ(Mode(path), 0600u);
  RemoveDownloadSnapshot();
  EXPECT_TRUE(fs::is_empty("tmp"));
}

// The run's end (a hang-up or the sysop's key inside the transfer) goes through
// DOS's terminate and never back to the store: the copy goes there. The next
// end finds nothing to remove and ends all the same.
TEST_F(DownloadSnapshotTest, TheProgramEndRemovesACopyStillThere) {
  std::string path, error;
  ASSERT_TRUE(MakeDownloadSnapshot("Quintar1.TXT", "tagged\r\n", path, error)) << error;
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(RunUntilEnd([] { DosTerminate(0); }), 0);
  EXPECT_TRUE(fs::is_empty("tmp"));
  EXPECT_EQ(RunUntilEnd([] { DosTerminate(3); }), 3);
  EXPECT_EQ(ProgramEnds(), 2);
}

TEST_F(DownloadSnapshotTest, ANewCopyReplacesTheLastOne) {
  std::string first, second, error;
  ASSERT_TRUE(MakeDownloadSnapshot("Quintar1.TXT", "first", first, error)) << error;
  ASSERT_TRUE(MakeDownloadSnapshot("Quintar1.TXT", "second", second, error)) << error;
  EXPECT_FALSE(fs::exists(fs::path(first).parent_path()));
  EXPECT_EQ(ReadTestFile(second), "second");
}

}  // namespace
