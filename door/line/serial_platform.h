// The serial ports of the machine as the settings give them: DOOR_COM1 and
// DOOR_COM2 (or --com1 and --com2) name the caller's line (a device or pty path, "stdio", "fd:N",
// "listen:HOST:PORT", "connect:HOST:PORT", with settings after commas).
// A port whose line opens gets a UART at 3F8h / 2F8h and its BIOS table entry;
// a port without one reads 0 there, which the driver refuses as absent.
#pragma once

#include <string>

#include "door/line/line_setting.h"

// Once, at the PC platform's start, with the two ports' settings as the
// program's start read them.
void StartSerialPlatform(const LineSetting& com1, const LineSetting& com2);
// At the program's end, which runs no destructors: the host lines get their
// queued output out (bounded) and put back the terminal settings they changed,
// so a BBS that shares the caller's terminal finds it as it was.
void StopSerialPlatform();
// A line that a drop file names (DOOR32.SYS's handle, as "fd:N" with its
// settings) for a port the settings left empty; a port whose setting is given
// keeps what the setting made of it. socket: the handle must be a stream socket.
// A line that cannot be had leaves the port absent with the reason, which
// names origin, kept for SerialPlatformError.
void StartDropFileLine(int port, const LineSetting& setting, bool socket,
                       const std::string& origin);
// A drop file that names the port but passes no line for it (DOOR32.SYS's
// handle -1): reason says why the port then has none, when the settings left it
// empty too.
void NoDropFileLine(int port, const std::string& reason);
// Port 1 or 2 is set to a line the door makes itself to reach its caller
// ("listen:", "connect:"), whether or not it could: the call is on that port
// whatever a drop file says, and a line that failed is the start's failure.
bool SerialPortBringsCaller(int port);
// A file transfer's length: port 1 or 2's host line carries the bytes as they
// are both ways (no charset conversion, no letter held; on a telnet line 0xFF
// still doubled, the caller's commands taken out, binary transmission asked
// for); off puts the line's settings back. A port without a host line: nothing.
void SetPortBinary(int port, bool on);
// Why port 1 or 2 has no line ("" when it has one), to show beside the driver's
// "Error -1 opening comm port".
std::string SerialPlatformError(int port);
