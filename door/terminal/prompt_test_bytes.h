// Test helper: the bytes an ANSI caller receives for the kit's two standard
// prompts, the paging question and the press-any-key prompt, each answered with
// a key (or Enter, "") and then erased; written out from the colours the
// prompts must have, not taken from the kit.
#pragma once

#include <string>

namespace prompt_bytes {

const std::string Yellow = "\x1b[0;1;33m", LightRed = "\x1b[0;1;31m",
                  LightCyan = "\x1b[0;1;36m";

inline std::string Erasures(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "\b \b";
  return bytes;
}

// Up to the answer: the pieces of the question, then the echo colour twice.
inline std::string MoreQuestion() {
  return Yellow + "More [" + LightRed + "Y" + Yellow + "]es, [" + LightRed + "N" + Yellow +
         "]o, [" + LightRed + "C" + Yellow + "]ontinous? " + LightCyan + LightCyan;
}
inline std::string PressQuestion() {
  return Yellow + "                         Press [" + LightRed + "ANY KEY" + Yellow +
         "] to continue:" + LightCyan + LightCyan;
}

// The question, the key echoed, and the whole line erased.
inline std::string MoreBytes(const std::string& key) {
  return MoreQuestion() + key + Erasures(31 + static_cast<int>(key.size()));
}
inline std::string PressBytes(const std::string& key) {
  return PressQuestion() + key + Erasures(53 + static_cast<int>(key.size()));
}

}  // namespace prompt_bytes
