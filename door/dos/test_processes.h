// Test helpers that need a second process or a process limit: a child that runs
// as an unprivileged user (root passes every permission check, so a permission
// test run as root would prove nothing), another node holding a file's lock, and
// a file-size limit under which writes fail as on a full disk.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

constexpr uid_t UnprivilegedUser = 65534;  // nobody
constexpr gid_t UnprivilegedGroup = 65534;

// In a child process: gives up root (a no-op for any other user); false if that failed.
inline bool DropToUnprivilegedUser() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(UnprivilegedGroup) == 0 &&
         setuid(UnprivilegedUser) == 0;
}

// fn's result as the exit code of a child that runs unprivileged; 120 when the
// child could not give up root, -1 when it did not exit.
inline int AsUnprivilegedUser(const std::function<int()>& fn) {
  pid_t child = fork();
  if (child == 0) {
    if (!DropToUnprivilegedUser()) _exit(120);
    _exit(fn());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another node: a child process that locks the whole file (F_RDLCK or F_WRLCK)
// and holds the lock until released (record locks of one process never conflict
// with each other, so the holder must be another process).
class LockHolder {
 public:
  LockHolder(const std::string& path, short type) {
    int ready[2], release[2];
    if (pipe(ready) != 0) return;
    if (pipe(release) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    child_ = fork();
    if (child_ == 0) {
      int fd = open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
      struct flock whole {};
      whole.l_type = type;
      whole.l_whence = SEEK_SET;
      char ok = fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char go;
      (void)!read(release[0], &go, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    locked_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { Release(); }
  bool Locked() const { return locked_; }
  void Release() {
    if (release_ >= 0) {
      (void)!write(release_, "x", 1);
      close(release_);
      release_ = -1;
    }
    if (child_ > 0) {
      waitpid(child_, nullptr, 0);
      child_ = -1;
    }
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// Writes past the limit fail with EFBIG as on a full disk, for root too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};
