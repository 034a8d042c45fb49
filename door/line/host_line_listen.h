// A line that waits for its caller: "listen:HOST:PORT" (or "listen:PORT" on the
// loopback address) opens a TCP socket there, waits for one caller and serves
// that connection as the caller's line; the listening socket is closed then, so
// a second caller is refused by the system. For trying the door without a BBS.
// A caller is a connection that sends something within 10 seconds (a telnet
// client's answer to the door's offer, or a key); one that closes first or stays
// silent is dropped, and the wait goes on.
#pragma once

#include <string>

#include "door/line/host_line.h"

// Waits for the caller and fills ends with its socket, its first bytes still
// unread; the sysop is told where it waits and which connections were dropped. A hang-up, termination or interrupt signal while waiting
// ends the wait with an error.
bool TakeListener(const std::string& line, HostLineEnds& ends, std::string& error);
