// Kind tables: path endings and the override words of the command line. Each
// matching row replaces the kind, so the last match in table order wins.
#include "door/run/drop_kind.h"

namespace {

struct KindRow {
  const char* match;
  const char* kind;
};

// DOS names know no letter case: "door.sys", as Linux BBSs write it, is DOOR.SYS.
constexpr KindRow PathEndings[] = {
    {"PCBOARD.SYS", "PCB14"},
    {"DOOR.SYS", "DOORSYS"},
    {"CALLINFO.BBS", "WILDCAT"},
    {"DORINFO1.DEF", "RBBS"},
    {"DOOR32.SYS", "DOOR32"},  // what BBSs of sockets write
};

// Found anywhere in the command line, the configuration file name included.
constexpr KindRow OverrideWords[] = {
    {"PCB121", "PCB121"},  // PCBoard 12, caller on COM1
    {"PCB122", "PCB122"},  // PCBoard 12, caller on COM2
    {"DOORSYS", "DOORSYS"},
    {"RBBS", "RBBS"},
    {"WILDCAT", "WILDCAT"},
    {"DOOR32", "DOOR32"},
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// end is upper case; the path's letters are compared without their case.
bool EndsWithName(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  const size_t start = text.size() - end.size();
  for (size_t i = 0; i < end.size(); ++i)
    if (Upper(text[start + i]) != end[i]) return false;
  return true;
}

}  // namespace

bool DropFileNameNamesKind(const std::string& path) {
  for (const KindRow& row : PathEndings)
    if (EndsWithName(path, row.match)) return true;
  return false;
}

std::vector<std::string> UnknownDropNameLines() {
  std::string names, words;
  for (const KindRow& row : PathEndings) names += (names.empty() ? "" : ", ") + std::string(row.match);
  for (const KindRow& row : OverrideWords) words += (words.empty() ? "" : ", ") + std::string(row.match);
  return {"It was read as PCBOARD.SYS, since its name ends in none of the kinds' names:",
          names, "Rename it to one of them, or give its kind after the configuration file:",
          words};
}

std::string ChooseDropFileKind(const std::string& path, const std::string& commandLine) {
  std::string kind = "PCB14";
  for (const KindRow& row : PathEndings)
    if (EndsWithName(path, row.match)) kind = row.kind;
  for (const KindRow& row : OverrideWords)
    if (commandLine.find(row.match) != std::string::npos) kind = row.kind;
  return kind;
}
