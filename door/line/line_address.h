// The address of a line the door makes a TCP socket for: "HOST:PORT", "[V6]:PORT"
// or a bare "PORT" on the loopback address (where a BBS on the same machine
// listens, and where a try-out should be reached from this machine only).
#pragma once

#include <string>

// Splits an address into host and port; false unless the port is a number 1-65535.
bool ParseLineAddress(const std::string& address, std::string& host, std::string& port);

// host and port as the sysop reads them: "127.0.0.1:2323", "[::1]:2323".
std::string LineAddressText(const std::string& host, const std::string& port);
