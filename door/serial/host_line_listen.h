// A line that waits for its caller: "listen:HOST:PORT" (or "listen:PORT" on the
// loopback address) opens a TCP socket there, waits for one connection and
// serves it as the caller's line; the listening socket is closed at once, so a
// second caller is refused by the system. For trying the door without a BBS.
#pragma once

#include <string>

#include "door/serial/host_line.h"

// The address part after "listen:" into host and port; false when malformed.
bool ParseListenAddress(const std::string& address, std::string& host, std::string& port);

// Waits for the caller and fills ends with the accepted socket. A hang-up,
// termination or interrupt signal while waiting ends the wait with an error.
bool TakeListener(const std::string& line, HostLineEnds& ends, std::string& error);
