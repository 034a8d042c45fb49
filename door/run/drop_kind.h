// The drop-file kind: from the end of the drop-file path, then replaced by any
// kind word found in the command line.
#pragma once

#include <string>
#include <vector>

// path: configuration line 1; commandLine: upper-cased, as the start-up keeps it.
std::string ChooseDropFileKind(const std::string& path, const std::string& commandLine);
// The path ends in the name of one of the kinds (in any letter case).
bool DropFileNameNamesKind(const std::string& path);
// For a file read as PCBOARD.SYS because its name ends in no kind's name: which
// names the kinds have and which words name a kind on the command line.
std::vector<std::string> UnknownDropNameLines();
