// The name dialogue of the set-up utility: the local user's name, asked until
// one is typed and confirmed, goes into line 10 of the drop file, and line 19
// (minutes left) becomes "999". Answers keep their letter case.
#pragma once

#include <string>
#include <vector>

// lines holds the drop file's 30 lines; the name confirmed is returned.
std::string AskLocalName(std::vector<std::string>& lines);
