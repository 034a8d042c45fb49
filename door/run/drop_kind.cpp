// Kind tables: path endings and the override words of the command line. Each
// matching row replaces the kind, so the last match in table order wins.
#include "door/run/drop_kind.h"

namespace {

struct KindRow {
  const char* match;
  const char* kind;
};

// Compared exactly: a path ending in lower-case "door.sys" keeps "PCB14".
constexpr KindRow PathEndings[] = {
    {"PCBOARD.SYS", "PCB14"},
    {"DOOR.SYS", "DOORSYS"},
    {"CALLINFO.BBS", "WILDCAT"},
    {"DORINFO1.DEF", "RBBS"},
};

// Found anywhere in the command line, the configuration file name included.
constexpr KindRow OverrideWords[] = {
    {"PCB121", "PCB121"},  // PCBoard 12, caller on COM1
    {"PCB122", "PCB122"},  // PCBoard 12, caller on COM2
    {"DOORSYS", "DOORSYS"},
    {"RBBS", "RBBS"},
    {"WILDCAT", "WILDCAT"},
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string ChooseDropFileKind(const std::string& path, const std::string& commandLine) {
  std::string kind = "PCB14";
  for (const KindRow& row : PathEndings)
    if (EndsWith(path, row.match)) kind = row.kind;
  for (const KindRow& row : OverrideWords)
    if (commandLine.find(row.match) != std::string::npos) kind = row.kind;
  return kind;
}
