// The kit's line input as a value: the door program gets the answer back from
// the call instead of reading it out of the door record afterwards. Prompt,
// echo, time-out, sysop keys and chat are InputLine's, each answer on the line
// after the last output (mode 0).
#pragma once

#include <string>

// InputLine's answer to prompt in colour; lengthLimit caps it (0 none). The
// answer keeps every byte typed, as InputLine's does.
std::string AskLine(const std::string& prompt, int lengthLimit, int colour);
// One key that is the whole answer (empty for Enter alone).
std::string AskKey(const std::string& prompt, int colour);
// InputTextLine's answer: for text that goes into a file, without the caller's
// control bytes and escape sequences.
std::string AskTextLine(const std::string& prompt, int lengthLimit, int colour);
