// A line the door dials itself: "connect:HOST:PORT" (or "connect:PORT" on the
// loopback address). A BBS that runs a door over a socket of its own listens on
// a port for the door and carries the caller between that connection and its
// telnet session; the connection is the caller's line. The BBS keeps the telnet
// session, so the bytes on the connection are plain unless "telnet" is written.
#pragma once

#include <string>

#include "door/line/host_line.h"

// Connects to the address the line names and fills ends with the socket. A
// refusal, an unknown host or no answer within a bound is an error that names
// the address; so is a hang-up, termination or interrupt signal meanwhile.
bool TakeConnection(const std::string& line, HostLineEnds& ends, std::string& error);
