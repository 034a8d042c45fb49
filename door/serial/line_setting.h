// A line setting as the sysop writes it: the line itself ("stdio", "fd:N", a
// device path, "listen:HOST:PORT", "connect:HOST:PORT"), then settings after
// commas that say how the caller's bytes are carried: "telnet", "raw" (no
// telnet on a socket), "utf8" and "auto" (the caller's terminal is asked).
#pragma once

#include <string>

struct LineOptions {
  bool telnet = false;   // telnet commands out of the input, 0xFF doubled on output
  bool noTelnet = false; // "raw": a socket that carries plain bytes
  bool utf8 = false;     // CP437 to the caller as UTF-8, UTF-8 keys back as CP437
  bool askCharset = false;  // "auto": the terminal's answer decides utf8; utf8 holds without one
};

// Splits "fd:3,telnet,utf8" into the line "fd:3" and its options. False with a
// message for a setting word it does not know, or one that contradicts another.
bool SplitLineSetting(const std::string& setting, std::string& line, LineOptions& options,
                      std::string& error);

// The line part alone ("stdio" of "stdio,utf8"), for those who only ask which
// line a setting names.
std::string LineSettingLine(const std::string& setting);
