// The directory search under an attribute mask. As in DOS, plain files (read-only
// or archive) always match; hidden, system and directory entries only when their
// bits are in the mask. Linux has no volume label and no system files; a name
// starting with a dot counts as hidden, as such files are hidden in a listing.
// A plain name is looked up as given before its directory is listed, so a file
// in a folder that may be entered but not listed (mode 0711) is still found.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "door/dos/dos_find_entries.h"

#include "door/dos/dos_name.h"
#include "door/dos/dos_wildcard.h"

namespace {

constexpr uint8_t MaskedKinds = DosAttrHidden | DosAttrSystem | DosAttrDirectory;

std::string FileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// "" for the current directory; a directory part that resolves to nothing is "/".
std::string DirectoryToSearch(const std::string& dirPart) {
  if (dirPart.empty()) return {};
  std::string dir = ResolveDosName(dirPart);
  return dir.empty() ? std::string(1, '/') : dir;
}

}  // namespace

bool DosStatEntry(const std::string& path, DosEntry& entry) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return false;
  entry = {};
  entry.modified = st.st_mtime;
  if (S_ISDIR(st.st_mode)) {
    entry.attributes = DosAttrDirectory;
  } else {
    entry.attributes = DosAttrArchive;
    entry.size = static_cast<uint64_t>(st.st_size);
    if (access(path.c_str(), W_OK) != 0) entry.attributes |= DosAttrReadOnly;
  }
  if (FileNameOf(path).starts_with(".")) entry.attributes |= DosAttrHidden;
  return true;
}

int DosFindEntries(const std::string& pattern, uint8_t attributes,
                   std::vector<std::string>& found) {
  found.clear();
  std::string path = pattern;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    path.erase(0, 2);
  size_t slash = path.rfind('/');
  std::string dirPart = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string namePart = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string dir = DirectoryToSearch(dirPart);
  if (!HasWildcard(namePart) && !namePart.empty()) {
    std::string direct = ResolveDosName(path);
    DosEntry entry;
    if (DosStatEntry(direct, entry) && (entry.attributes & MaskedKinds & ~attributes) == 0) {
      found.push_back(direct);
      return 0;
    }
  }

  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.empty() ? "." : dir.c_str()),
                                              closedir);
  if (!listing) return 3;
  while (dirent* item = readdir(listing.get())) {
    std::string name = item->d_name;
    if (name == "." || name == ".." || !DosNameMatches(namePart, name)) continue;
    std::string entryPath = dir.empty() ? name : (dir.back() == '/' ? dir : dir + "/") + name;
    DosEntry entry;
    if (!DosStatEntry(entryPath, entry)) continue;
    if ((entry.attributes & MaskedKinds & ~attributes) != 0) continue;
    found.push_back(entryPath);
  }
  std::sort(found.begin(), found.end());
  if (!found.empty()) return 0;
  return HasWildcard(namePart) ? 18 : 2;
}
