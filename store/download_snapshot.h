// The copy of the tag file a download sends: taken whole under the tag file's
// lock, so a run tagging meanwhile cannot hand the caller half an entry, and
// kept in a folder of its own that only this program may read, under the tag
// file's name, which is the name the caller's terminal saves it as.
#pragma once

#include <string>

// Writes contents as fileName in a new private folder of the temporary
// directory; path names the copy. false and the reason in error when the copy
// cannot be made (nothing is left behind then).
bool MakeDownloadSnapshot(const std::string& fileName, const std::string& contents,
                          std::string& path, std::string& error);
// Removes the copy and its folder. The program's end removes them as well, so a
// run that ends inside the transfer (a hang-up, the sysop's key, the time up)
// leaves nothing behind.
void RemoveDownloadSnapshot();
