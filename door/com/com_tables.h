// The driver's fixed data: the speed table (speed code -> UART divisor) and the
// parity table (parity code -> line-control bits), and the line-control value.
#pragma once

#include <cstdint>

// The divisor for a speed code; false when the code is not in the table.
bool ComSpeedDivisor(int16_t speedCode, uint16_t& divisor);
// The line-control bits of a parity code 0-4; false above 4 (or below 0).
bool ComParityBits(int16_t parity, uint8_t& bits);
// Parity bits OR ((stop bits - 1) << 2) OR (data bits - 5); arguments checked.
uint8_t ComLineControl(uint8_t parityBits, int16_t stopBits, int16_t dataBits);
