// The drop-file kind: from the end of the drop-file path, then replaced by any
// kind word found in the command line.
#pragma once

#include <string>

// path: configuration line 1; commandLine: upper-cased, as the start-up keeps it.
std::string ChooseDropFileKind(const std::string& path, const std::string& commandLine);
