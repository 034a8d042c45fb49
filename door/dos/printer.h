// LPT1: the setting DOOR_LPT1, a path (device or file, appended to) or
// "|command" (a spooler fed on its standard input; default "|lp").
#pragma once

#include <string>

// Sends the bytes to the printer; false with "not found or not ready" reasons.
bool PrinterWrite(const std::string& bytes, std::string& error);
