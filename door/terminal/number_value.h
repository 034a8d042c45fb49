// Numbers taken from outside text: the numeric value of a character field (the
// number its characters spell after leading blanks, 0 when none) and the
// conversions into the record's whole-number fields. Outside values are capped to
// the target's range, so no drop file can overflow a field.
#pragma once

#include <cstdint>
#include <string>

// The number text spells after its leading blanks (an exponent in E or D), 0 when none.
double LeadingNumber(const std::string& text);
// Rounded as the kit rounds (halves to the even number), capped to the range.
int16_t RoundToInt16(double value);
// The same for a 32-bit field.
int32_t RoundToInt32(double value);
// A value for a number field: not-a-number and infinities become 0.
float ToNumberField(double value);
