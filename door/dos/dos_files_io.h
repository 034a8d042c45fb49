// The small I/O steps under the DOS file operations: a descriptor that closes
// itself, whole reads and writes that survive interrupted calls and short
// transfers, and the commit that makes a write last while the sharing lock
// still stands.
#pragma once

#include <sys/stat.h>

#include <string>

// A descriptor closed when it goes out of scope (-1 for none).
struct UniqueFd {
  int fd = -1;
  explicit UniqueFd(int descriptor) : fd(descriptor) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  bool Valid() const { return fd >= 0; }
  // Closes now and reports the close's own failure (errno kept).
  bool Close();
};

// Opens a file to read (flags: O_RDONLY or O_RDWR, with O_CLOEXEC and O_NOCTTY
// added) without waiting on it, and takes only a regular file: a FIFO, device or
// directory under the name is refused ("NAME: not a regular file"), so a name
// that is not a file can neither hang the door nor feed it without end. st
// describes the file opened.
bool OpenRegularFile(const std::string& dosName, int flags, UniqueFd& file, struct stat& st,
                     std::string& error);
// The same for a path already resolved (any open flags); failure is what an
// error says could not be done ("cannot write").
bool OpenRegularPath(const std::string& dosName, const std::string& path, int flags,
                     const char* failure, UniqueFd& file, struct stat& st, std::string& error);

// Reads fd to its end into contents; false with errno set on failure.
bool ReadAllFrom(int fd, std::string& contents);
// Writes all of bytes to fd; false with errno set on failure.
bool WriteAllTo(int fd, const std::string& bytes);

// Makes what was written to fd last while the caller still holds its lock, so a
// failure can still be taken back: fsync, then a close of a second descriptor
// of the same open file, where a network file system reports a write it could
// not make at the server (a full export). false with errno set when either fails.
bool CommitWrites(int fd);

// The system calls CommitWrites makes. Tests put in calls that fail as a full
// server does; a member left empty is the system's own.
struct CommitCalls {
  int (*sync)(int fd) = nullptr;
  int (*close)(int fd) = nullptr;
};
void SetCommitCalls(const CommitCalls& calls);
