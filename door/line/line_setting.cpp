// Reading the settings that follow a line after commas.
#include "door/line/line_setting.h"

#include <climits>

namespace {

struct OptionWord {
  const char* word;
  // A pointer to member lets one loop set whichever flag the word names.
  bool LineOptions::*flag;
};

constexpr OptionWord OptionWords[] = {
    {"telnet", &LineOptions::telnet},
    {"raw", &LineOptions::noTelnet},
    {"utf8", &LineOptions::utf8},
    {"auto", &LineOptions::askCharset},
};

}  // namespace

// line and options are filled in even on failure: "fd:3,telnet," gives line "fd:3" and telnet set,
// then fails on the empty word after the last comma. Without a comma the whole setting is the line
// and the loop never runs.
bool SplitLineSetting(const std::string& setting, std::string& line, LineOptions& options,
                      std::string& error) {
  options = LineOptions{};
  const size_t comma = setting.find(',');
  line = setting.substr(0, comma);
  for (size_t at = comma; at != std::string::npos;) {
    const size_t next = setting.find(',', at + 1);
    // In "fd:3,raw,utf8" at is 4 and next is 8, so the length is 3; for the last word npos takes
    // the rest.
    const std::string word = setting.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    bool known = false;
    for (const OptionWord& option : OptionWords)
      if (word == option.word) {
        options.*option.flag = true;
        known = true;
      }
    if (!known) {
      error = "unknown line setting \"" + word + "\" (telnet, raw, utf8 or auto)";
      return false;
    }
    at = next;
  }
  // Checked after the loop, so the order of the two words does not matter.
  if (options.telnet && options.noTelnet) {
    error = "telnet and raw exclude each other";
    return false;
  }
  return true;
}

std::string LineSettingLine(const std::string& setting) { return setting.substr(0, setting.find(',')); }

LineSetting ReadLineSetting(const std::string& text, const std::string& source) {
  LineSetting setting;
  setting.source = source;
  if (text.empty()) return setting;
  std::string& line = setting.target;
  // The kind stands even when the rest cannot be read: a line the door was to
  // make itself still carries the call, and its failure is the start's.
  if (SplitLineSetting(text, line, setting.options, setting.error) && line.empty())
    setting.error = "no line named";
  if (line.empty()) {
    setting.kind = LineKind::None;
  } else if (line == "stdio") {
    setting.kind = LineKind::Stdio;
  } else if (line.compare(0, 3, "fd:") == 0) {
    setting.kind = LineKind::Descriptor;
    // An error from the split is kept over this one, and a failed parse leaves the descriptor as
    // it was.
    if (!ParseLineDescriptor(line, setting.descriptor) && setting.error.empty())
      setting.error = "cannot use " + line + ": not a descriptor number";
  } else if (line.compare(0, 7, "listen:") == 0) {
    setting.kind = LineKind::Listener;
  } else if (line.compare(0, 8, "connect:") == 0) {
    setting.kind = LineKind::Connection;
  } else {
    setting.kind = LineKind::Path;
  }
  return setting;
}

// Takes digits only, so a sign or a space fails, and fd is written only on success.
bool ParseLineDescriptor(const std::string& setting, int& fd) {
  if (setting.compare(0, 3, "fd:") != 0 || setting.size() == 3) return false;
  long long value = 0;
  for (size_t i = 3; i < setting.size(); ++i) {
    const char c = setting[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Tested after each digit, so value is at most INT_MAX before the next multiplication and
    // cannot overflow long long. "fd:2147483648" fails at its last digit where int has 32 bits.
    if (value > INT_MAX) return false;
  }
  fd = static_cast<int>(value);
  return true;
}
