// DOS wildcard matching, as DOS matches a search pattern against an 8.3 name: the
// name (before the last dot) and the extension (after it) are matched apart. In
// each part "*" matches whatever is left of it, so "*.*" matches every name, also
// one without a dot; "?" matches one character, or none once the part has ended
// (the blank padding of an 8.3 field), so "A?" matches "A" but "A?C" not "AC".
#include "door/dos/dos_wildcard.h"

#include <cctype>

namespace {

struct NameParts {
  std::string base, extension;
};

NameParts SplitAtLastDot(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool PartMatches(const std::string& pattern, const std::string& part) {
  size_t at = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (at < part.size()) ++at;
      continue;
    }
    if (at >= part.size() ||
        std::toupper(static_cast<unsigned char>(p)) !=
            std::toupper(static_cast<unsigned char>(part[at])))
      return false;
    ++at;
  }
  return at == part.size();
}

}  // namespace

bool DosNameMatches(const std::string& pattern, const std::string& name) {
  NameParts wanted = SplitAtLastDot(pattern);
  NameParts entry = SplitAtLastDot(name);
  return PartMatches(wanted.base, entry.base) &&
         PartMatches(wanted.extension, entry.extension);
}
