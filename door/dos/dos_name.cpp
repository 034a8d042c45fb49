// DOS names resolved to Linux paths: each component of the path is matched to an
// entry of its directory without regard to letter case, so "Quihelp." finds
// "QUIHELP" and "door.sys" finds "DOOR.SYS". A component that exists as spelled is
// taken as it is; of several case-insensitive matches the first in byte order wins.
#include "door/dos/dos_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace {

std::string WithSlashes(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string WithoutDrive(const std::string& name) {
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return name.substr(2);
  return name;
}

// "Quihelp." and "Quihelp" are the same DOS name: trailing dots only say "no extension".
std::string WithoutTrailingDots(const std::string& component) {
  if (component == "." || component == "..") return component;
  size_t end = component.find_last_not_of('.');
  return end == std::string::npos ? component : component.substr(0, end + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool EntryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of dir that the DOS component means, or "" when there is none.
std::string MatchingEntry(const std::string& dir, const std::string& component) {
  std::string wanted = WithoutTrailingDots(component);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.empty() ? "." : dir.c_str()),
                                              closedir);
  if (!listing) return "";
  std::string best;
  while (dirent* entry = readdir(listing.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!SameIgnoringCase(WithoutTrailingDots(name), wanted)) continue;
    if (best.empty() || name < best) best = name;
  }
  return best;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::string ResolveDosName(const std::string& dosName) {
  std::string path = WithSlashes(WithoutDrive(dosName));
  std::string resolved = !path.empty() && path[0] == '/' ? "/" : "";
  bool stillExisting = true;  // below a missing directory nothing can match
  for (const std::string& component : Components(path)) {
    std::string name = WithoutTrailingDots(component);
    if (stillExisting && component != "." && component != "..") {
      if (EntryExists(JoinPath(resolved, component))) {
        name = component;
      } else if (std::string match = MatchingEntry(resolved, component); !match.empty()) {
        name = match;
      } else {
        stillExisting = false;
      }
    }
    resolved = JoinPath(resolved, name);
  }
  return resolved;
}
