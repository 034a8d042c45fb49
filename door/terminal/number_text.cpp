// Number text of floats, doubles and whole numbers.
#include "door/terminal/number_text.h"

#include <cmath>
#include <cstdio>

namespace {

std::string SignedText(double value, int significantDigits) {
  if (value == 0 || std::isnan(value)) value = 0;  // no "-0", and no "nan" in a file
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*G", significantDigits, std::fabs(value));
  return std::string(value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace

std::string NumberText(float value) { return SignedText(value, 7); }
std::string NumberText(double value) { return SignedText(value, 16); }

std::string NumberText(int32_t value) {
  std::string digits = std::to_string(value);
  if (value >= 0) digits = " " + digits;
  return digits + " ";
}
