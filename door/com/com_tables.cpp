// Speed and parity tables. A positive speed code is the speed itself and gets
// 115200 / code (remainder dropped); speeds above 32767 bit/s are coded as minus
// a hundredth of the speed and have fixed divisors.
#include "door/com/com_tables.h"

namespace {

constexpr uint32_t UartClockDivided = 115200;  // 1.8432 MHz / 16

constexpr int16_t PositiveSpeeds[] = {50,   75,   110,  134,  150,  300,  600,
                                      1200, 1800, 2000, 2400, 4800, 9600, 19200};

struct CodedSpeed {
  int16_t code;
  uint16_t divisor;
};

constexpr CodedSpeed HighSpeeds[] = {
    {-384, 3},   // 38400 bit/s
    {-576, 2},   // 57600 bit/s
    {-1152, 1},  // 115200 bit/s
};

constexpr uint8_t ParityBits[] = {
    0x00,  // 0 none
    0x08,  // 1 odd
    0x18,  // 2 even
    0x28,  // 3 mark
    0x38,  // 4 space
};

}  // namespace

bool ComSpeedDivisor(int16_t speedCode, uint16_t& divisor) {
  for (int16_t speed : PositiveSpeeds) {
    if (speed != speedCode) continue;
    divisor = static_cast<uint16_t>(UartClockDivided / static_cast<uint32_t>(speed));
    return true;
  }
  for (const CodedSpeed& high : HighSpeeds) {
    if (high.code != speedCode) continue;
    divisor = high.divisor;
    return true;
  }
  return false;
}

bool ComParityBits(int16_t parity, uint8_t& bits) {
  if (parity < 0 || parity > 4) return false;
  bits = ParityBits[parity];
  return true;
}

uint8_t ComLineControl(uint8_t parityBits, int16_t stopBits, int16_t dataBits) {
  return static_cast<uint8_t>(parityBits | ((stopBits - 1) << 2) | (dataBits - 5));
}
