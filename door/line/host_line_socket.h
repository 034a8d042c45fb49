// A TCP socket that a line made at open (the caller the listener accepted, the
// connection to the BBS) becomes the line's: each key's echo leaves at once, the
// descriptor is non-blocking, and the line closes it at its end.
#pragma once

#include <string>

#include "door/line/host_line.h"

// Fills ends with fd as a line of the kind given; on failure fd is closed and
// error says "cannot use WHAT: reason".
bool TakeLineSocket(int fd, HostLineKind kind, HostLineEnds& ends, std::string& error,
                    const std::string& what);
