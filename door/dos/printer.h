// LPT1: the setting DOOR_LPT1 (or --lpt1), a path (device or file, appended to) or
// "|command" (a spooler fed on its standard input; default "|lp").
#pragma once

#include <string>

// The setting as the program's start read it, once; "" is the default.
void SetPrinterSetting(const std::string& setting);

// Sends the bytes to the printer; false with "not found or not ready" reasons.
bool PrinterWrite(const std::string& bytes, std::string& error);
