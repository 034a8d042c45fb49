// The ANSI colour sequences sent to the caller.
#pragma once

#include <string>

// The colour table that the start-up copies into AnsiCodes.
const char* AnsiColorSequence(int colour);
// The ANSI sequence of foreground on background into code; background becomes
// its ANSI code (40-47) in the caller's variable.
void AnsiColorPair(int& foreground, int& background, std::string& code);
