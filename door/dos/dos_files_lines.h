// The first lines of a file through its DOS name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The first maxLines lines of a regular file (fewer when it has fewer), without
// their CR LF or LF; nothing after them is read. A FIFO, device or directory is
// refused ("NAME: not a regular file") without waiting on it, and so is a line
// wanted that is longer than 4096 bytes.
bool DosReadFirstLines(const std::string& dosName, std::size_t maxLines,
                       std::vector<std::string>& lines, std::string& error);
