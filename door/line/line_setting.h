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

// What a line setting names, read once where the program starts.
enum class LineKind {
  None,        // no line given: the port is absent
  Stdio,       // "stdio"
  Descriptor,  // "fd:N"
  Listener,    // "listen:HOST:PORT"
  Connection,  // "connect:HOST:PORT"
  Path,        // a serial device or pty path
};

struct LineSetting {
  LineKind kind = LineKind::None;
  std::string target;  // the line as written: "stdio", "fd:3", a path, "listen:2323"
  int descriptor = -1; // N of "fd:N"
  LineOptions options;
  // Where the sysop gave it, for messages: "DOOR_COM1=stdio,utf8", "--com1 stdio,utf8".
  std::string source;
  // Why the setting cannot be read ("" when it can); the port is then absent with it.
  std::string error;
};

// Reads a setting as the sysop wrote it; "" is no line. A setting it cannot read
// says why in error (its kind is what its line part names), and opens nothing.
LineSetting ReadLineSetting(const std::string& text, const std::string& source);

// The N of a setting "fd:N": plain decimal digits that fit an int, no sign, no
// blanks, nothing after. False (fd untouched) for anything else. Whoever asks
// whether a setting names a descriptor uses this rule, as the line does.
bool ParseLineDescriptor(const std::string& setting, int& fd);
