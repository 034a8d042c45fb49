// Reading the download setting: its words, and the values no program can be
// started from.
#include "door/dos/download_setting.h"

#include "door/dos/control_bytes.h"

DownloadSetting ReadDownloadSetting(const std::string& value, const std::string& source) {
  DownloadSetting setting;
  for (char c : value) {
    // A tab or a line end would be read as a blank by some and as a byte of the
    // word by others: refused, as every other control byte.
    if (IsControlByte(static_cast<unsigned char>(c))) {
      setting.error = VisibleControlBytes(source) + ": a control byte is not a program's word";
      return setting;
    }
  }
  size_t at = 0;
  while ((at = value.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = value.find(' ', at);
    setting.command.push_back(value.substr(at, end == std::string::npos ? end : end - at));
    at = end;
  }
  if (setting.command.empty()) setting.error = source + ": no program named";
  return setting;
}
