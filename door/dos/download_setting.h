// The caller's download: the program that sends a file to his terminal, as the
// sysop set it (DOOR_DOWNLOAD or --download), read once where the program
// starts. "sz" alone is the usual value; the file's path is added as the
// program's last word when it runs.
#pragma once

#include <string>
#include <vector>

// The program and its words, split at blanks; no shell reads them, so a word
// holds what the sysop typed, quotes included. Empty: no download is offered.
// A value that cannot be used leaves command empty and says why in error.
struct DownloadSetting {
  std::vector<std::string> command;
  std::string error;
};

// source names the value as the sysop gave it ("--download sz -b",
// "DOOR_DOWNLOAD=sz -b"), for the reason.
DownloadSetting ReadDownloadSetting(const std::string& value, const std::string& source);
