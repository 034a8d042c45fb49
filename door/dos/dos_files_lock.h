// DOS file sharing on Linux: a record lock over the whole file, retried as the
// sharing retry count and delay say.
#pragma once

#include <string>

// How long a locked store file is waited for, as the sysop set it (DOOR_LOCK_WAIT
// or --lock-wait, in milliseconds): over NFS a lock may stay a lease long. Not
// given, the program's own retries stand. A value that cannot be read leaves
// given false and says why in error.
struct LockWaitSetting {
  bool given = false;
  int milliseconds = 0;
  std::string error;
};
constexpr int LongestLockWait = 600000;  // ten minutes
LockWaitSetting ReadLockWaitSetting(const std::string& value, const std::string& source);
void SetLockWaitSetting(const LockWaitSetting& setting);
const LockWaitSetting& LockWait();

// Sharing retry: how often a locked open is retried and the pause between tries
// (delay counts DOS pause loops; one loop is taken as 50 ms here).
void SetSharingRetry(int retries, int delay);
int SharingRetries();  // the retry count set last
int SharingDelay();    // the delay set last, in pause loops

// Locks the whole file, F_RDLCK or F_WRLCK, trying again SharingRetries() times
// with SharingDelay() * 50 ms between tries while another process holds it.
// false and "NAME is locked by another node" (or the lock's own failure) in error.
// The lock belongs to the open file, not to the process: closing another
// descriptor of the file (CommitWrites does) keeps it.
bool LockWholeFile(int fd, short type, const std::string& name, std::string& error);

// "NAME: reason" from errno.
std::string FileError(const std::string& name, const std::string& what);
