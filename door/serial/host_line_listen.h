// A line that waits for its caller: "listen:HOST:PORT" (or "listen:PORT" on the
// loopback address) opens a TCP socket there, waits for one connection and
// serves it as the caller's line; the listening socket is closed at once, so a
// second caller is refused by the system. For trying the door without a BBS.
#pragma once

#include <string>

#include "door/serial/host_line.h"

// Waits for the caller and fills ends with the accepted socket; the sysop is
// told where it waits. A hang-up, termination or interrupt signal while waiting
// ends the wait with an error.
bool TakeListener(const std::string& line, HostLineEnds& ends, std::string& error);
