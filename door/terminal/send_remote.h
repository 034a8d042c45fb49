// The one way bytes go to the caller.
#pragma once

#include <string>

// Sends text to the caller (nothing in a local run); returns once it has left
// the port, keeping the run's limits while the caller takes nothing.
void SendRemote(const std::string& text);
