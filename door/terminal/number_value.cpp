// Numeric value of outside text and capped conversions.
#include "door/terminal/number_value.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Length of the number at the start of text: sign, digits, point, digits, and an
// exponent only when digits follow it.
std::size_t NumberLength(const std::string& text, std::size_t at) {
  std::size_t end = at;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  std::size_t digits = 0;
  while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
  }
  if (digits == 0) return 0;
  if (end < text.size() && (text[end] == 'E' || text[end] == 'e' || text[end] == 'D' ||
                            text[end] == 'd')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
      end = exponent;
    }
  }
  return end - at;
}

template <typename Whole>
Whole RoundCapped(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::nearbyint(value);
  if (rounded <= std::numeric_limits<Whole>::min()) return std::numeric_limits<Whole>::min();
  if (rounded >= std::numeric_limits<Whole>::max()) return std::numeric_limits<Whole>::max();
  return static_cast<Whole>(rounded);
}

}  // namespace

double LeadingNumber(const std::string& text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  std::size_t length = NumberLength(text, at);
  if (length == 0) return 0;
  std::string number = text.substr(at, length);
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'E';  // BASIC's double-precision exponent
  double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

int16_t RoundToInt16(double value) { return RoundCapped<int16_t>(value); }
int32_t RoundToInt32(double value) { return RoundCapped<int32_t>(value); }

float ToNumberField(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double largest = std::numeric_limits<float>::max();
  if (value > largest) return static_cast<float>(largest);
  if (value < -largest) return static_cast<float>(-largest);
  return static_cast<float>(value);
}
