// Whole files through their DOS names: a name is matched to an entry of its
// directory without regard to letter case (dos_name.h); sharing is realised with
// POSIX record locks, retried as the sharing retry count and delay say
// (dos_files_lock.h).
#pragma once

#include <string>

// Whole-file reads and writes through the DOS name, each under a record lock
// (shared for reads, exclusive for writes) retried per the sharing settings.
// false and a message in error on failure; nothing is changed then.
bool DosReadFile(const std::string& dosName, std::string& contents, std::string& error);
// Removes the file the DOS name means.
bool DosDeleteFile(const std::string& dosName, std::string& error);
// What DosRemoveRegularFile did with the file.
enum class FileRemoval { Nothing, Removed, Emptied };
// Removes the regular file the DOS name means, if there is one (done tells),
// under the exclusive lock that appends take: an append in progress ends whole
// first, and one waiting for the lock goes to a new file. No file under the name
// is no failure, and a name that leads to no regular file (a device, a FIFO, a
// link to nothing) is left as it is. Where the folder lets no entry be removed
// but the file may be written, it is emptied instead, so its contents go all
// the same.
bool DosRemoveRegularFile(const std::string& dosName, FileRemoval& done, std::string& error);
// The length in bytes of the file the DOS name means.
bool DosFileLength(const std::string& dosName, long& length, std::string& error);
