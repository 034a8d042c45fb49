// The kit's number text, as numbers are written into text drop files and onto
// the status line: a minus sign or a blank, the digits, and one trailing blank.
// Single-precision values show up to 7 significant digits, 8-byte values up to
// 16, whole numbers all their digits.
#pragma once

#include <cstdint>
#include <string>

// Up to 7 significant digits.
std::string NumberText(float value);
// Up to 16 significant digits.
std::string NumberText(double value);
// All digits.
std::string NumberText(int32_t value);
