
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include "door/dos/dos_files.h"
#include "door/dos/dos_files_append.h"
#include "door/dos/dos_files_io.h"
#include "door/dos/dos_files_lock.h"
#include "door/dos/dos_files_replace.h"
#include "door/dos/dos_test_dir.h"
#include "door/dos/test_processes.h"

namespace {

class DosFilesTest : public DosTestDir {
 protected:
  void SetUp() override {
    DosTestDir::SetUp();
    SetSharingRetry(3, 1);
  }
  void TearDown() override {
    SetSharingRetry(3, 1);
    DosTestDir::TearDown();
  }
  std::string error_;
};

TEST_F(DosFilesTest, ReadsThroughTheDosName) {
  Write("QUIHELP", "line 1\r\nline 2\r\n\x1A");
  std::string contents;
  ASSERT_TRUE(DosReadFile("Quihelp.", contents, error_)) << error_;
  EXPECT_EQ(contents, "line 1\r\nline 2\r\n\x1A");
}

TEST_F(DosFilesTest, ReadFailuresNameTheFileAndLeaveContents) {
  std::filesystem::create_directory("ADIR");
  std::string contents = "kept";
  EXPECT_FALSE(DosReadFile("MISSING.TXT", contents, error_));
  EXPECT_EQ(error_, "MISSING.TXT: cannot open: No such file or directory");
  EXPECT_FALSE(DosReadFile("adir", contents, error_));
  EXPECT_EQ(error_, "adir: not a regular file");
  EXPECT_EQ(contents, "kept");
}

TEST_F(DosFilesTest, FileLength) {
  Write("QUINTARO.DAT", std::string(12345, 'x'));
  Write("EMPTY", "");
  long length = -1;
  ASSERT_TRUE(DosFileLength("quintaro.dat", length, error_)) << error_;
  EXPECT_EQ(length, 12345);
  ASSERT_TRUE(DosFileLength("Empty.", length, error_)) << error_;
  EXPECT_EQ(length, 0);
  length = 7;
  EXPECT_FALSE(DosFileLength("QUILIST.DAT", length, error_));
  EXPECT_NE(error_.find("QUILIST.DAT"), std::string::npos);
  EXPECT_EQ(length, 7);
}

TEST_F(DosFilesTest, AppendCreatesThenAppends) {
  ASSERT_TRUE(DosAppendFile("Message.txt", "first\r\n", error_)) << error_;
  ASSERT_TRUE(DosAppendFile("MESSAGE.TXT", "second\r\n", error_)) << error_;
  EXPECT_EQ(Read("Message.txt"), "first\r\nsecond\r\n");
  EXPECT_FALSE(std::filesystem::exists("MESSAGE.TXT"));  // one file, the first spelling
}

TEST_F(DosFilesTest, AppendIntoMissingDirectoryFails) {
  EXPECT_FALSE(DosAppendFile("NODIR\\MESSAGE.TXT", "x", error_));
  EXPECT_EQ(error_, "NODIR\\MESSAGE.TXT: cannot open: No such file or directory");
}

TEST_F(DosFilesTest, ReplaceWritesNewAndKeepsPermissions) {
  Write("DOOR.SYS", "old contents that are longer");
  chmod("DOOR.SYS", 0640);
  ASSERT_TRUE(DosReplaceFile("door.sys", "new\r\n", error_)) << error_;
  EXPECT_EQ(Read("DOOR.SYS"), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat("DOOR.SYS", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(std::filesystem::exists("door.sys"));
  // No temporary file is left beside it.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

// A sysop links the drop file from the BBS's node directory: the write-back
// must reach the BBS's file and leave the link in place.
TEST_F(DosFilesTest, ReplaceThroughALinkReplacesTheFileItNames) {
  std::filesystem::create_directory("NODE1");
  Write("NODE1/DOOR.SYS", "old\r\n");
  std::filesystem::create_symlink("NODE1/DOOR.SYS", "DOOR.SYS");
  ASSERT_TRUE(DosReplaceFile("DOOR.SYS", "new\r\n", error_)) << error_;
  EXPECT_TRUE(std::filesystem::is_symlink("DOOR.SYS"));
  EXPECT_EQ(Read("NODE1/DOOR.SYS"), "new\r\n");
  int entries = 0;  // no temporary file left in either directory
  for (auto& e : std::filesystem::directory_iterator(".")) entries += e.exists();
  for (auto& e : std::filesystem::directory_iterator("NODE1")) entries += e.exists();
  EXPECT_EQ(entries, 3);
}

TEST_F(DosFilesTest, ReplaceCreatesAMissingFile) {
  ASSERT_TRUE(DosReplaceFile("DORINFO1.DEF", "a\r\n", error_)) << error_;
  EXPECT_EQ(Read("DORINFO1.DEF"), "a\r\n");
}

TEST_F(DosFilesTest, ReplaceOnAFullDiskLeavesTheOldFile) {
  Write("DOOR.SYS", "old");
  {
    FileSizeLimit full(100);
    EXPECT_FALSE(DosReplaceFile("DOOR.SYS", std::string(1000, 'n'), error_));
  }
  EXPECT_EQ(error_.rfind("DOOR.SYS: cannot write .DOOR.SYS.new", 0), 0u) << error_;
  EXPECT_NE(error_.find("File too large"), std::string::npos) << error_;
  EXPECT_EQ(Read("DOOR.SYS"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(DosFilesTest, AppendOnAFullDiskAddsNothing) {
  Write("MESSAGE.TXT", std::string(60, 'a'));
  {
    FileSizeLimit full(100);  // 40 bytes would fit: they must not stay
    EXPECT_FALSE(DosAppendFile("MESSAGE.TXT", std::string(200, 'b'), error_));
  }
  EXPECT_NE(error_.find("MESSAGE.TXT: cannot write"), std::string::npos) << error_;
  EXPECT_EQ(Read("MESSAGE.TXT"), std::string(60, 'a'));
}

// A head for a new file, then the record: what a tag file's writer builds.
std::string HeadIfNew(long lengthBefore, const std::string& record) {
  return (lengthBefore == 0 ? std::string("HEAD\r\n") : std::string()) + record;
}

// A network file system that finds the server full reports it only at the sync
// or at the close, after every write call succeeded. The fault is one of those
// calls failing with its reason; the real call is made first, so a failing
// close still lets its descriptor go, as the system's does.
struct CommitFault {
  CommitFault(bool atClose, int reason) {
    error = reason;
    lockedWhileClosing = false;
    CommitCalls calls;
    if (atClose)
      calls.close = [](int fd) {
        close(fd);
        LockHolder other("MESSAGE.TXT", F_WRLCK);  // another node tries the file now
        lockedWhileClosing = !other.Locked();
        errno = error;
        return -1;
      };
    else
      calls.sync = [](int fd) {
        fsync(fd);
        errno = error;
        return -1;
      };
    SetCommitCalls(calls);
  }
  CommitFault(const CommitFault&) = delete;
  CommitFault& operator=(const CommitFault&) = delete;
  ~CommitFault() { SetCommitCalls({}); }
  static inline int error = 0;
  static inline bool lockedWhileClosing = false;
};

// The same for an existing file (its old bytes back, exactly) and for a file
// the append created (gone again), whatever the system's reason.
TEST_F(DosFilesTest, AFailureOnlyAtTheSyncOrTheCloseLeavesTheOldBytes) {
  const struct {
    bool atClose;
    int reason;
    const char* text;
  } faults[] = {
      {false, ENOSPC, "No space left on device"},
      {true, ENOSPC, "No space left on device"},
      {false, EIO, "Input/output error"},
      {true, EDQUOT, "Disk quota exceeded"},
  };
  for (const auto& fault : faults) {
    const std::string old = "old message\r\n" + std::string(300, 'a');
    Write("MESSAGE.TXT", old);
    {
      CommitFault failing(fault.atClose, fault.reason);
      EXPECT_FALSE(DosAppendFile("Message.txt", std::string(1324, 'x'), error_));
      if (fault.atClose) {
        EXPECT_TRUE(CommitFault::lockedWhileClosing) << "the close let the lock go";
      }
    }
    EXPECT_EQ(error_, std::string("Message.txt: cannot write: ") + fault.text);
    EXPECT_EQ(Read("MESSAGE.TXT"), old) << fault.text;
    {
      CommitFault failing(fault.atClose, fault.reason);
      EXPECT_FALSE(DosAppendFileBuilt(
          "Quintar1.TXT", [](long length) { return HeadIfNew(length, "entry\r\n"); }, error_));
    }
    EXPECT_EQ(error_, std::string("Quintar1.TXT: cannot write: ") + fault.text);
    EXPECT_FALSE(std::filesystem::exists("Quintar1.TXT")) << fault.text;
  }
  // With the calls the system's own again, the same appends go through.
  ASSERT_TRUE(DosAppendFile("MESSAGE.TXT", "new\r\n", error_)) << error_;
  EXPECT_EQ(Read("MESSAGE.TXT"), "old message\r\n" + std::string(300, 'a') + "new\r\n");
}

// A file with a second name (a hard link to a drop file) takes no line of a
// file that must be its own; a file of its own does, also one made now.
TEST_F(DosFilesTest, AnAppendToAFileOfItsOwnRefusesAHardLink) {
  Write("DOOR.SYS", "COM1:\r\n");
  ASSERT_EQ(link("DOOR.SYS", "QUINTARO.LOG"), 0);
  EXPECT_FALSE(DosAppendOwnFile("QUINTARO.LOG", "event\r\n", error_));
  EXPECT_EQ(error_, "QUINTARO.LOG: not a file of its own (2 names: a hard link to another "
                    "file); not written");
  EXPECT_EQ(Read("DOOR.SYS"), "COM1:\r\n");
  ASSERT_EQ(unlink("QUINTARO.LOG"), 0);
  ASSERT_TRUE(DosAppendOwnFile("QUINTARO.LOG", "event\r\n", error_)) << error_;
  ASSERT_TRUE(DosAppendOwnFile("QUINTARO.LOG", "more\r\n", error_)) << error_;
  EXPECT_EQ(Read("QUINTARO.LOG"), "event\r\nmore\r\n");
  EXPECT_EQ(Read("DOOR.SYS"), "COM1:\r\n");
}

// Root writes read-only files: the door's tries run in a child that gave up root.
TEST_F(DosFilesTest, ReadOnlyFileIsNeitherReplacedNorDeleted) {
  Write("PCBOARD.SYS", "old");
  chmod("PCBOARD.SYS", 0444);
  chmod(".", 0777);  // a folder anyone may write: only the file's own mode refuses
  int result = AsUnprivilegedUser([] {
    std::string error;
    if (DosReplaceFile("PCBOARD.SYS", "new", error)) return 1;
    if (error != "PCBOARD.SYS: cannot write: Permission denied") return 2;
    if (DosDeleteFile("PCBOARD.SYS", error)) return 3;
    return 0;
  });
  chmod(".", 0700);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read("PCBOARD.SYS"), "old");
}

TEST_F(DosFilesTest, DeleteThroughTheDosName) {
  Write("Quintar1.TXT", "tags");
  ASSERT_TRUE(DosDeleteFile("QUINTAR1.TXT", error_)) << error_;
  EXPECT_FALSE(std::filesystem::exists("Quintar1.TXT"));
  EXPECT_FALSE(DosDeleteFile("QUINTAR1.TXT", error_));
  EXPECT_EQ(error_, "QUINTAR1.TXT: cannot delete: No such file or directory");
}

// What stands under a tag file's name at the start of a run: only a regular
// file goes (through a link to one, the link goes); no file is no failure, and
// a link to nothing, a device, a FIFO or a folder is left as it is.
TEST_F(DosFilesTest, RemovingARegularFileLeavesEverythingElse) {
  std::filesystem::create_directory("ADIR");
  Write("SHARED.TXT", "tags\r\n");
  ASSERT_EQ(mkfifo("FIFO.TXT", 0666), 0);
  ASSERT_EQ(symlink("GONE.TXT", "DANGLING.TXT"), 0);
  ASSERT_EQ(symlink("LOOP.TXT", "LOOP.TXT"), 0);
  ASSERT_EQ(symlink("/dev/null", "NULL.TXT"), 0);
  ASSERT_EQ(symlink("SHARED.TXT", "LINKED.TXT"), 0);
  Write("Quintar1.TXT", "tags\r\n");
  Write("EMPTY.TXT", "");
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {"QUINTAR1.TXT", true}, {"Empty.txt", true},    {"MISSING.TXT", false},
      {"FIFO.TXT", false},    {"DANGLING.TXT", false}, {"LOOP.TXT", false},
      {"NULL.TXT", false},    {"ADIR", false},        {"LINKED.TXT", true},
  };
  alarm(20);  // a blocking open of the FIFO would hang here: end the test instead
  for (const auto& c : cases) {
    FileRemoval done = FileRemoval::Emptied;
    EXPECT_TRUE(DosRemoveRegularFile(c.name, done, error_)) << c.name << ": " << error_;
    EXPECT_EQ(done, c.removed ? FileRemoval::Removed : FileRemoval::Nothing) << c.name;
  }
  alarm(0);
  for (const char* name : {"Quintar1.TXT", "EMPTY.TXT", "LINKED.TXT"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name))) << name;
  for (const char* name : {"FIFO.TXT", "DANGLING.TXT", "LOOP.TXT", "NULL.TXT", "ADIR"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(name))) << name;
  EXPECT_EQ(Read("SHARED.TXT"), "tags\r\n");
}

// Another node in the middle of an append holds the lock: the removal waits
// for it and then takes the whole file, or, held too long, says so and
// leaves the file.
TEST_F(DosFilesTest, RemovingAFileWaitsForTheLockAppendsTake) {
  Write("Quintar1.TXT", "entry\r\n");
  LockHolder appending("Quintar1.TXT", F_WRLCK);
  ASSERT_TRUE(appending.Locked());
  SetSharingRetry(1, 1);
  FileRemoval removed = FileRemoval::Removed;
  EXPECT_FALSE(DosRemoveRegularFile("Quintar1.TXT", removed, error_));
  EXPECT_EQ(error_, "Quintar1.TXT is locked by another node");
  EXPECT_EQ(removed, FileRemoval::Nothing);
  EXPECT_EQ(Read("Quintar1.TXT"), "entry\r\n");
  SetSharingRetry(40, 1);  // up to 2 s
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    appending.Release();
  });
  EXPECT_TRUE(DosRemoveRegularFile("Quintar1.TXT", removed, error_)) << error_;
  done.join();
  EXPECT_EQ(removed, FileRemoval::Removed);
  EXPECT_FALSE(std::filesystem::exists("Quintar1.TXT"));
}

// A folder the door may not change, a file it may write: the entry stays, its
// contents go. A file it may not write either is left whole, with the reason.
// Root passes both checks, so the tries run in a child that gave up root.
TEST_F(DosFilesTest, AFileThatCannotBeRemovedIsEmptiedOrLeftWhole) {
  Write("Quintar1.TXT", "the first caller's entry\r\n");
  Write("Quintar2.TXT", "the first caller's entry\r\n");
  chmod("Quintar1.TXT", 0666);
  chmod("Quintar2.TXT", 0444);
  chmod(".", 0555);  // nobody may remove an entry here
  int result = AsUnprivilegedUser([] {
    FileRemoval done = FileRemoval::Nothing;
    std::string error;
    if (!DosRemoveRegularFile("QUINTAR1.TXT", done, error)) return 1;
    if (done != FileRemoval::Emptied) return 2;
    if (error != "QUINTAR1.TXT: cannot delete: Permission denied") return 3;
    if (DosRemoveRegularFile("QUINTAR2.TXT", done, error)) return 4;
    if (done != FileRemoval::Nothing) return 5;
    return 0;
  });
  chmod(".", 0700);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read("Quintar1.TXT"), "");
  EXPECT_EQ(Read("Quintar2.TXT"), "the first caller's entry\r\n");
}

// A FIFO nobody opens, a link to an endless device: no operation waits on one
// or reads it; each fails with the file's name, and the entry stays.
TEST_F(DosFilesTest, NoOperationWaitsOnAFifoOrReadsADevice) {
  ASSERT_EQ(mkfifo("FIFO.DAT", 0666), 0);
  ASSERT_EQ(symlink("/dev/zero", "ZERO.DAT"), 0);
  alarm(20);  // a blocking open would hang here: end the test instead
  for (const char* name : {"FIFO.DAT", "ZERO.DAT"}) {
    std::string contents = "kept";
    EXPECT_FALSE(DosReadFile(name, contents, error_));
    EXPECT_EQ(error_, std::string(name) + ": not a regular file");
    EXPECT_EQ(contents, "kept");
    long length = 7;
    EXPECT_FALSE(DosFileLength(name, length, error_));
    EXPECT_EQ(error_, std::string(name) + ": not a regular file");
    EXPECT_EQ(length, 7);
  }
  EXPECT_FALSE(DosAppendFile("FIFO.DAT", "x", error_));
  EXPECT_EQ(error_, "FIFO.DAT: not a regular file");
  EXPECT_FALSE(DosAppendFileBuilt("FIFO.DAT", [](long) { return std::string("x"); }, error_));
  EXPECT_FALSE(DosDeleteFile("FIFO.DAT", error_));
  alarm(0);
  struct stat st;
  ASSERT_EQ(lstat("FIFO.DAT", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// What stands under an appended file's name may be a trap: each of these is a
// failure with its reason at once, nothing is created through the link and the
// link itself stays as it was.
TEST_F(DosFilesTest, AppendRefusesLinksToNothingToThemselvesAndToDevices) {
  std::filesystem::create_directory("ADIR");
  const struct {
    const char* name;
    const char* target;
    const char* reason;
  } traps[] = {
      {"MESSAGE.TXT", "GONE/MISSING.TXT", "a link to a file that does not exist"},
      {"QUINTAR1.TXT", "MISSING.TXT", "a link to a file that does not exist"},
      {"LOOP.TXT", "LOOP.TXT", "a loop of links"},
      {"NULL.TXT", "/dev/null", "not a regular file"},
      {"DIR.TXT", "ADIR", "not a regular file"},
  };
  for (const auto& trap : traps) {
    ASSERT_EQ(symlink(trap.target, trap.name), 0) << trap.name;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DosAppendFile(trap.name, "text\r\n", error_)) << trap.name;
    EXPECT_EQ(error_, std::string(trap.name) + ": " + trap.reason);
    EXPECT_FALSE(DosAppendFileBuilt(trap.name, [](long) { return std::string("x"); }, error_));
    EXPECT_EQ(error_, std::string(trap.name) + ": " + trap.reason);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << trap.name;
    struct stat st;
    ASSERT_EQ(lstat(trap.name, &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << trap.name;
  }
  EXPECT_FALSE(std::filesystem::exists("MISSING.TXT"));
  EXPECT_TRUE(std::filesystem::is_empty("ADIR"));
}

// A sysop may share one message file between stores through a link.
TEST_F(DosFilesTest, AppendFollowsALinkToARegularFile) {
  std::filesystem::create_directory("SHARED");
  Write("SHARED/MESSAGE.TXT", "first\r\n");
  ASSERT_EQ(symlink("SHARED/MESSAGE.TXT", "MESSAGE.TXT"), 0);
  long before = -1;
  ASSERT_TRUE(DosAppendFileBuilt(
      "MESSAGE.TXT", [&before](long length) { before = length; return std::string("second\r\n"); },
      error_)) << error_;
  EXPECT_EQ(before, 7);
  EXPECT_EQ(Read("SHARED/MESSAGE.TXT"), "first\r\nsecond\r\n");
  struct stat st;
  ASSERT_EQ(lstat("MESSAGE.TXT", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(DosFilesTest, LockedFileIsRetriedThenReportedWithNothingChanged) {
  Write("TAG.TXT", "old");
  LockHolder node("TAG.TXT", F_WRLCK);
  ASSERT_TRUE(node.Locked());
  SetSharingRetry(2, 1);
  std::string contents = "kept";
  long length = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(DosReadFile("TAG.TXT", contents, error_));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(error_, "TAG.TXT is locked by another node");
  EXPECT_GE(waited, std::chrono::milliseconds(100));  // two pauses of 50 ms
  EXPECT_EQ(contents, "kept");
  EXPECT_FALSE(DosAppendFile("TAG.TXT", "more", error_));
  EXPECT_FALSE(DosReplaceFile("TAG.TXT", "new", error_));
  EXPECT_FALSE(DosDeleteFile("TAG.TXT", error_));
  EXPECT_FALSE(DosFileLength("TAG.TXT", length, error_));
  EXPECT_EQ(error_, "TAG.TXT is locked by another node");
  node.Release();
  EXPECT_EQ(Read("TAG.TXT"), "old");
  ASSERT_TRUE(DosReadFile("TAG.TXT", contents, error_)) << error_;
  EXPECT_EQ(contents, "old");
}

TEST_F(DosFilesTest, SharedLocksLetReadersInButKeepWritersOut) {
  Write("QUILIST.DAT", "list");
  LockHolder reader("QUILIST.DAT", F_RDLCK);
  ASSERT_TRUE(reader.Locked());
  SetSharingRetry(0, 0);
  std::string contents;
  EXPECT_TRUE(DosReadFile("QUILIST.DAT", contents, error_)) << error_;
  EXPECT_FALSE(DosAppendFile("QUILIST.DAT", "x", error_));
  EXPECT_EQ(error_, "QUILIST.DAT is locked by another node");
}

TEST_F(DosFilesTest, LockReleasedDuringRetriesIsWaitedFor) {
  Write("MESSAGE.TXT", "a");
  LockHolder node("MESSAGE.TXT", F_WRLCK);
  ASSERT_TRUE(node.Locked());
  SetSharingRetry(40, 1);  // up to 2 s
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    node.Release();
  });
  EXPECT_TRUE(DosAppendFile("MESSAGE.TXT", "b", error_)) << error_;
  letGo.join();
  EXPECT_EQ(Read("MESSAGE.TXT"), "ab");
}

TEST(SharingRetryTest, DefaultsAreDosDefaultsAndNegativesCountAsZero) {
  EXPECT_EQ(SharingRetries(), 3);
  EXPECT_EQ(SharingDelay(), 1);
  SetSharingRetry(5, 2);
  EXPECT_EQ(SharingRetries(), 5);
  EXPECT_EQ(SharingDelay(), 2);
  SetSharingRetry(-4, -1);
  EXPECT_EQ(SharingRetries(), 0);
  EXPECT_EQ(SharingDelay(), 0);
  SetSharingRetry(3, 1);
}

TEST_F(DosFilesTest, BuiltAppendSeesTheLengthUnderTheLock) {
  std::vector<long> seen;
  auto build = [&seen](long length) {
    seen.push_back(length);
    return HeadIfNew(length, "entry\r\n");
  };
  ASSERT_TRUE(DosAppendFileBuilt("Quintar3.TXT", build, error_)) << error_;
  ASSERT_TRUE(DosAppendFileBuilt("QUINTAR3.TXT", build, error_)) << error_;
  EXPECT_EQ(seen, (std::vector<long>{0, 13}));
  EXPECT_EQ(Read("Quintar3.TXT"), "HEAD\r\nentry\r\nentry\r\n");
}

TEST_F(DosFilesTest, BuiltAppendOnAFullDiskLeavesTheFileAsItWas) {
  Write("Quintar1.TXT", std::string(60, 'a'));
  {
    FileSizeLimit full(100);  // 40 of the 200 bytes would fit: they must not stay
    EXPECT_FALSE(DosAppendFileBuilt(
        "Quintar1.TXT", [](long) { return std::string(200, 'b'); }, error_));
  }
  EXPECT_NE(error_.find("Quintar1.TXT: cannot write: File too large"), std::string::npos)
      << error_;
  EXPECT_EQ(Read("Quintar1.TXT"), std::string(60, 'a'));
  // A file the failed append created is gone again, as it was.
  {
    FileSizeLimit full(100);
    EXPECT_FALSE(DosAppendFileBuilt(
        "Quintar2.TXT", [](long) { return std::string(200, 'b'); }, error_));
  }
  EXPECT_FALSE(std::filesystem::exists("Quintar2.TXT"));
}

TEST_F(DosFilesTest, BuiltAppendToAFileErasedWhileWaitingGoesToTheNewFile) {
  Write("Quintar1.TXT", "old\r\n");
  LockHolder node("Quintar1.TXT", F_WRLCK);
  ASSERT_TRUE(node.Locked());
  SetSharingRetry(40, 1);
  std::thread erase([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::filesystem::remove("Quintar1.TXT");
    node.Release();
  });
  EXPECT_TRUE(DosAppendFileBuilt(
      "Quintar1.TXT", [](long length) { return HeadIfNew(length, "entry\r\n"); }, error_))
      << error_;
  erase.join();
  EXPECT_EQ(Read("Quintar1.TXT"), "HEAD\r\nentry\r\n");
}

TEST_F(DosFilesTest, NodesAppendingAtOnceWriteOneHeadAndWholeRecords) {
  constexpr int Nodes = 6, Records = 40;
  SetSharingRetry(400, 1);  // up to 20 s: a busy machine may hold a writer off
  std::vector<pid_t> children;
  for (int node = 0; node < Nodes; ++node) {
    pid_t child = fork();
    if (child == 0) {
      std::string record = std::string(300, static_cast<char>('a' + node)) + "\r\n";
      std::string error;
      bool ok = true;
      for (int n = 0; n < Records; ++n)
        ok = DosAppendFileBuilt(
                 "QUINTAR1.TXT", [&](long length) { return HeadIfNew(length, record); },
                 error) && ok;
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string all = Read("QUINTAR1.TXT");
  ASSERT_EQ(all.rfind("HEAD\r\n", 0), 0u);
  all.erase(0, 6);
  ASSERT_EQ(all.size(), static_cast<size_t>(Nodes * Records * 302));
  for (size_t at = 0; at < all.size(); at += 302) {
    std::string record = all.substr(at, 302);
    EXPECT_EQ(record, std::string(300, record[0]) + "\r\n") << "record at " << at;
  }
}

}  // namespace
