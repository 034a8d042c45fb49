// Number text of the write-backs, and the numeric value of outside text.
#include "door/terminal/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "door/terminal/number_value.h"

TEST(NumberText, SignDigitsAndOneTrailingBlank) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {NumberText(8.0f), " 8 "},
      {NumberText(-1.0f), "-1 "},
      {NumberText(0.0f), " 0 "},
      {NumberText(-0.0f), " 0 "},
      {NumberText(2.5f), " 2.5 "},
      {NumberText(19200.0f), " 19200 "},
      {NumberText(1234567.0f), " 1234567 "},
      {NumberText(0.1f), " 0.1 "},                   // 7 digits hide the float's error
      {NumberText(12345678.0f), " 1.234568E+07 "},   // beyond 7 digits
      {NumberText(123456789012.0), " 123456789012 "},  // 8-byte value keeps all
      {NumberText(0.1), " 0.1 "},
      {NumberText(int32_t{3600}), " 3600 "},
      {NumberText(int32_t{-32768}), "-32768 "},
      {NumberText(int32_t{0}), " 0 "},
      {NumberText(std::numeric_limits<float>::quiet_NaN()), " 0 "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(LeadingNumber, TakesTheNumberAfterLeadingBlanks) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"2400", 2400},      {"  9600 ", 9600},  {"-1", -1},       {"0 ", 0},
      {"19200 ARQ", 19200}, {"Local", 0},      {"", 0},          {"   ", 0},
      {"12.5x", 12.5},     {".5", 0.5},        {"-", 0},         {"+7", 7},
      {"1E3", 1000},       {"1D2", 100},       {"3E", 3},        {"12 34", 12},
      {"1E999", 0},        {"Y", 0},           {"N", 0},         {"\x01\xff", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(RoundToWhole, HalvesGoToTheEvenNumberAndValuesAreCapped) {
  EXPECT_EQ(RoundToInt16(2.5), 2);
  EXPECT_EQ(RoundToInt16(3.5), 4);
  EXPECT_EQ(RoundToInt16(-2.5), -2);
  EXPECT_EQ(RoundToInt16(35.4), 35);
  EXPECT_EQ(RoundToInt16(40000), 32767);
  EXPECT_EQ(RoundToInt16(-40000), -32768);
  EXPECT_EQ(RoundToInt16(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundToInt32(2400.5), 2400);
  EXPECT_EQ(RoundToInt32(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ToNumberField(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(ToNumberField(1e300), std::numeric_limits<float>::max());
}
