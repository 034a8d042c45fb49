// Replacing a drop file that belongs to the BBS: owner, group and mode kept, a
// rewrite in place where the folder refuses a new file or the owner cannot be
// kept, and a full disk or a file that is no regular file leaving it whole.
// Cases that need an unprivileged user run in a child process that gives up
// root; those that need root to hand a file to another owner are skipped
// without it.
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "door/dos/dos_files_replace.h"
#include "door/dos/dos_test_dir.h"
#include "door/dos/test_processes.h"

namespace {

int ReplaceAsChild(const std::string& name, const std::string& contents,
                   rlim_t fileSizeLimit = RLIM_INFINITY) {
  return AsUnprivilegedUser([&] {
    if (fileSizeLimit != RLIM_INFINITY) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string error;
    return DosReplaceFile(name, contents, error) ? 0 : 1;
  });
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

int EntriesIn(const std::string& dir) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

class DosReplaceTest : public DosTestDir {
 protected:
  void SetUp() override {
    DosTestDir::SetUp();
    chmod(".", 0777);  // the unprivileged child works in here too
  }
  // NODE: a folder the child may not write, with a drop file it may.
  void FolderTheChildMayNotWrite() {
    std::filesystem::create_directory("NODE");
    Write("NODE/DOOR.SYS", "old contents\r\n");
    if (geteuid() == 0) {
      chown("NODE/DOOR.SYS", UnprivilegedUser, UnprivilegedGroup);
      chmod("NODE", 0755);
    } else {
      chmod("NODE", 0555);
    }
  }
};

TEST_F(DosReplaceTest, ReplacedCopyKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "handing a file to another owner needs root";
  Write("DOOR.SYS", "old\r\n");
  ASSERT_EQ(chown("DOOR.SYS", UnprivilegedUser, UnprivilegedGroup), 0);
  ASSERT_EQ(chmod("DOOR.SYS", 0640), 0);
  const ino_t before = StatOf("DOOR.SYS").st_ino;
  std::string error;
  ASSERT_TRUE(DosReplaceFile("DOOR.SYS", "new\r\n", error)) << error;
  const struct stat after = StatOf("DOOR.SYS");
  EXPECT_EQ(Read("DOOR.SYS"), "new\r\n");
  EXPECT_EQ(after.st_uid, UnprivilegedUser);
  EXPECT_EQ(after.st_gid, UnprivilegedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before) << "a new copy renamed over the old one";
  EXPECT_EQ(EntriesIn("."), 1);
}

TEST_F(DosReplaceTest, AFolderThatRefusesANewFileGetsTheFileRewrittenInPlace) {
  FolderTheChildMayNotWrite();
  const struct stat before = StatOf("NODE/DOOR.SYS");
  EXPECT_EQ(ReplaceAsChild("node/door.sys", "new\r\n"), 0);
  const struct stat after = StatOf("NODE/DOOR.SYS");
  EXPECT_EQ(Read("NODE/DOOR.SYS"), "new\r\n");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(EntriesIn("NODE"), 1);
}

TEST_F(DosReplaceTest, AnOwnerTheDoorCannotGiveGetsTheFileRewrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root to make";
  // The BBS's file, shared with the door through its group.
  Write("DOOR.SYS", "old contents, longer than the new\r\n");
  ASSERT_EQ(chown("DOOR.SYS", 0, UnprivilegedGroup), 0);
  ASSERT_EQ(chmod("DOOR.SYS", 0664), 0);
  const ino_t before = StatOf("DOOR.SYS").st_ino;
  EXPECT_EQ(ReplaceAsChild("DOOR.SYS", "new\r\n"), 0);
  const struct stat after = StatOf("DOOR.SYS");
  EXPECT_EQ(Read("DOOR.SYS"), "new\r\n");
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, UnprivilegedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(after.st_ino, before);
  EXPECT_EQ(EntriesIn("."), 1);
}

TEST_F(DosReplaceTest, AFullDiskLeavesAFileRewrittenInPlaceWhole) {
  FolderTheChildMayNotWrite();
  EXPECT_EQ(ReplaceAsChild("NODE/DOOR.SYS", std::string(1000, 'n'), 100), 1);
  EXPECT_EQ(Read("NODE/DOOR.SYS"), "old contents\r\n");
  EXPECT_EQ(EntriesIn("NODE"), 1);
}

// A kill while the new copy is written (here by the file-size limit's own
// signal, at a fixed byte) leaves the old file whole and nothing beside it.
TEST_F(DosReplaceTest, AKillWhileTheCopyIsWrittenLeavesNothingBehind) {
  Write("DOOR.SYS", "old contents\r\n");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);  // SIGXFSZ's default action kills at byte 100
    std::string error;
    DosReplaceFile("DOOR.SYS", std::string(1000, 'n'), error);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(Read("DOOR.SYS"), "old contents\r\n");
  EXPECT_EQ(EntriesIn("."), 1);
}

// A copy left under the fixed name by a kill just before the rename (or on a
// file system without unnamed files) is taken over by the next write-back.
TEST_F(DosReplaceTest, ACopyAKillLeftBehindIsReusedNotAddedTo) {
  Write("DOOR.SYS", "old contents\r\n");
  Write(".DOOR.SYS.new", "half a cop");
  std::string error;
  ASSERT_TRUE(DosReplaceFile("DOOR.SYS", "new contents\r\n", error)) << error;
  EXPECT_EQ(Read("DOOR.SYS"), "new contents\r\n");
  EXPECT_EQ(EntriesIn("."), 1);
  ASSERT_TRUE(DosReplaceFile("DOOR.SYS", "newer\r\n", error)) << error;
  EXPECT_EQ(EntriesIn("."), 1);
}

// A link to a device (a BBS's mistake) is never replaced: the device stays.
TEST_F(DosReplaceTest, ALinkToADeviceLeavesTheDeviceAlone) {
  ASSERT_EQ(symlink("/dev/null", "DOOR.SYS"), 0);
  std::string error;
  EXPECT_FALSE(DosReplaceFile("DOOR.SYS", "new\r\n", error));
  EXPECT_EQ(error, "DOOR.SYS: not a regular file");
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(EntriesIn("."), 1);
}

TEST_F(DosReplaceTest, WhatIsNotARegularFileIsRefusedWithoutAWait) {
  ASSERT_EQ(mkfifo("DOOR.SYS", 0666), 0);  // nobody reads it
  std::string error;
  EXPECT_FALSE(DosReplaceFile("DOOR.SYS", "new\r\n", error));
  EXPECT_EQ(error, "DOOR.SYS: not a regular file");
  EXPECT_EQ(EntriesIn("."), 1);
}

// A drop file's link whose file went away, or a link to itself: refused with the
// reason, and the link stays as the BBS made it (nothing created through it).
TEST_F(DosReplaceTest, ALinkToNothingOrToItselfIsRefusedAndKept) {
  const struct {
    const char* target;
    const char* reason;
  } links[] = {
      {"NODE1/DOOR.SYS", "DOOR.SYS: a link to a file that does not exist"},
      {"DOOR.SYS", "DOOR.SYS: a loop of links"},
  };
  for (const auto& link : links) {
    std::filesystem::remove("DOOR.SYS");
    ASSERT_EQ(symlink(link.target, "DOOR.SYS"), 0);
    std::string error;
    EXPECT_FALSE(DosReplaceFile("DOOR.SYS", "new\r\n", error));
    EXPECT_EQ(error, link.reason);
    char target[64] = {};
    ASSERT_GT(readlink("DOOR.SYS", target, sizeof target - 1), 0);
    EXPECT_STREQ(target, link.target);
    EXPECT_EQ(EntriesIn("."), 1);
  }
}

}  // namespace
