// DOS file names on a Linux file system, and DOS file sharing.
// A name is matched to an entry of its directory without regard to letter case;
// a trailing dot means "no extension"; * and ? match as DOS matches them. New
// files are created with the name as the program spells it. Sharing is realised
// with POSIX record locks, retried as the sharing retry count and delay say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// DOS attribute bits of a directory search.
constexpr uint8_t DosAttrReadOnly = 0x01, DosAttrHidden = 0x02, DosAttrSystem = 0x04,
                  DosAttrVolume = 0x08, DosAttrDirectory = 0x10, DosAttrArchive = 0x20;

// The path of the existing entry the DOS name means, or the name as spelled (with
// its directory part resolved, trailing dots dropped) when none exists. Backslashes
// count as separators and a drive prefix ("C:") is dropped.
std::string ResolveDosName(const std::string& dosName);
// True when the entry name matches the DOS pattern (no directory part): name and
// extension (after the last dot) are matched apart, * matches the rest of its part,
// ? one character or none at the end of its part; letter case is ignored.
bool DosNameMatches(const std::string& pattern, const std::string& name);
// Paths of the entries matching a DOS pattern under the attribute mask, sorted:
// directories only when the mask has 10h, hidden entries (names starting with a
// dot) only when it has 02h; "." and ".." are never reported and there is no volume
// label. 0 when something matched, else the DOS error code: 3 no such directory,
// 2 no file of a plain name, 18 no match for a wildcard pattern.
int DosFindEntries(const std::string& pattern, uint8_t attributes,
                   std::vector<std::string>& found);

// Sharing retry: how often a locked open is retried and the pause between tries
// (delay counts DOS pause loops; one loop is taken as 50 ms here).
void SetSharingRetry(int retries, int delay);
int SharingRetries();  // the retry count set last
int SharingDelay();    // the delay set last, in pause loops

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

// Whole-file reads and writes through the DOS name, each under a record lock
// (shared for reads, exclusive for writes) retried per the sharing settings.
// false and a message in error on failure; nothing is changed then.
bool DosReadFile(const std::string& dosName, std::string& contents, std::string& error);
// Written to a temporary file in the same directory, given the old file's owner,
// group and permission bits, and renamed over the old one (over the file a link
// names, the link kept). Where the folder refuses a new file or the owner cannot
// be kept, the old file is rewritten in place, its room reserved first so that a
// full disk leaves it whole. The old file must be a writable regular file.
bool DosReplaceFile(const std::string& dosName, const std::string& contents,
                    std::string& error);
// The first maxLines lines of a regular file (fewer when it has fewer), without
// their CR LF or LF; nothing after them is read. A FIFO, device or directory is
// refused ("NAME: not a regular file") without waiting on it, and so is a line
// wanted that is longer than 4096 bytes.
bool DosReadFirstLines(const std::string& dosName, std::size_t maxLines,
                       std::vector<std::string>& lines, std::string& error);
// At most maxBytes from the start of a regular file (fewer when it is shorter);
// what follows is not read. Refused as DosReadFirstLines refuses.
bool DosReadFirstBytes(const std::string& dosName, std::size_t maxBytes, std::string& contents,
                       std::string& error);
// bytes written over the start of an existing regular file, under the exclusive
// lock, and synced; every byte after them is left as it was, and the file keeps
// its owner, group, mode and links.
bool DosWriteInPlace(const std::string& dosName, const std::string& bytes, std::string& error);
// One locked append (two nodes never interleave); creates the file when missing.
// Only a regular file is written (a link is followed to one), a link to nothing
// or a loop of links is refused, and a write that fails (part way on a full disk
// or at a file-size limit, or only at the sync or the close, as a full network
// file system reports it) cuts the file back to its old length under the lock,
// so it keeps its old bytes exactly; a file the append created goes again.
bool DosAppendFile(const std::string& dosName, const std::string& contents,
                   std::string& error);
// The same append for a file that must be nobody else's: one with a second name
// (a hard link to a drop file or any other file) is refused and left as it is.
bool DosAppendOwnFile(const std::string& dosName, const std::string& contents,
                      std::string& error);
// The same append with bytes built from the file's length under the lock (0 for a
// file this append created), so the writer decides there whether the file is new.
bool DosAppendFileBuilt(const std::string& dosName,
                        const std::function<std::string(long lengthBefore)>& build,
                        std::string& error);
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
