// "NAME": a name in any mix of cases comes out with a capital at the start and
// after every blank, full stop and apostrophe, small letters elsewhere. The
// character after a separator is only ever raised, never lowered, and is not a
// separator itself ("jOHN q. puBLIC" gives "John Q. public": the blank after the
// full stop is that character). Hyphens separate nothing.
#include <string>

#include "door/terminal/door_info.h"
#include "door/terminal/output.h"
#include "door/terminal/string_command_steps.h"

namespace {

bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsSeparator(char c) { return c == '.' || c == '\'' || c == ' '; }

}  // namespace

void CapitaliseName() {
  std::string& work = DoorInfo.StringWork;
  work = DoorInfo.CommandArgument;
  TrimBoth(work);
  if (!work.empty() && IsSmall(work[0])) work[0] = static_cast<char>(work[0] - 32);
  for (std::size_t at = 1; at < work.size(); ++at) {
    char& c = work[at];
    if (IsSeparator(c)) {
      if (at + 1 < work.size()) {
        char& next = work[++at];
        if (IsSmall(next)) next = static_cast<char>(next - 32);
      }
    } else if (IsCapital(c)) {
      c = static_cast<char>(c + 32);
    }
  }
  DoorInfo.CommandResult = work;
}
