/* Loaded into the door with LD_PRELOAD by the end-to-end tests: fsync or close
 * of one named file fails as an NFS client's does when the server's export is
 * full. Every write call went through into the client's cache; the server's
 * refusal comes back only at fsync or at close. A failing close still lets its
 * descriptor go, as the system's does.
 *
 *   COMMIT_FAULT_FILE   the file's name (the last part of its path)
 *   COMMIT_FAULT_CALL   fsync or close
 *   COMMIT_FAULT_ERRNO  the error number to fail with
 *   COMMIT_FAULT_WHILE  optional: the fault stands only while this path exists
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int NamesTheFile(int fd, const char* wanted) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return 0;
  path[length] = '\0';
  const char* name = strrchr(path, '/');
  return strcmp(name ? name + 1 : path, wanted) == 0;
}

static int FaultDue(const char* call, int fd) {
  const char* which = getenv("COMMIT_FAULT_CALL");
  const char* file = getenv("COMMIT_FAULT_FILE");
  const char* gate = getenv("COMMIT_FAULT_WHILE");
  if (!which || !file || strcmp(which, call) != 0) return 0;
  if (gate && access(gate, F_OK) != 0) return 0;
  return NamesTheFile(fd, file);
}

static int FaultErrno(void) {
  const char* number = getenv("COMMIT_FAULT_ERRNO");
  return number ? atoi(number) : EIO;
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (FaultDue("fsync", fd)) {
    errno = FaultErrno();
    return -1;
  }
  return real(fd);
}

int close(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
  int due = FaultDue("close", fd); /* asked while the descriptor still names the file */
  int result = real(fd);
  if (due && result == 0) {
    errno = FaultErrno();
    return -1;
  }
  return result;
}
