// Opening a host line: the Linux descriptor a line setting names, made into
// the line side of a UART.
#pragma once

#include <memory>
#include <string>

#include "door/line/line_setting.h"
#include "door/machine/serial_line.h"

// Opens the line a setting names: a device or pty path, "stdio", "fd:N",
// "listen:HOST:PORT" or "connect:HOST:PORT", each perhaps followed by ",telnet",
// ",raw", ",utf8", ",auto".
// Empty result and a message in error when it cannot be opened.
std::unique_ptr<SerialLine> OpenHostLine(const LineSetting& setting, std::string& error);
// The same from the setting as written, read as the program's start reads it.
std::unique_ptr<SerialLine> OpenHostLine(const std::string& setting, std::string& error);

// A descriptor that is a stream socket (what a BBS hands a door for a telnet caller).
bool IsStreamSocketDescriptor(int fd);
