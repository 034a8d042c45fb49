// Appending to a file through its DOS name, under the lock.
#pragma once

#include <functional>
#include <string>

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
