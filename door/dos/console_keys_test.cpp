#include "door/dos/console_keys.h"

#include <gtest/gtest.h>

#include "door/line/cp437.h"

namespace {

std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(ConsoleKeysTest, TypedCharactersBecomeTheirPcKeys) {
  struct Case {
    char32_t typed;
    std::string key;
  } cases[] = {
      {'a', "a"},          {'\r', "\r"},        {'\n', "\r"},       {0x7F, "\b"},
      {'\b', "\b"},        {0x1B, "\x1b"},      {U'\u00E9', "\x82"},  // é
      {U'\u2592', "\xB1"},  // medium shade
      {U'\u263A', "\x01"},  // smiling face
      {U'\u00A0', "\xFF"},  {U'\u20AC', ""},    // the euro sign has no CP437 byte
  };
  for (const Case& c : cases)
    EXPECT_EQ(PcKeyForCharacter(c.typed), c.key) << static_cast<uint32_t>(c.typed);
}

TEST(ConsoleKeysTest, AltKeysGiveTheirScanCodes) {
  struct Case {
    char32_t typed;
    int scan;
  } cases[] = {{'x', 45}, {'X', 45}, {'n', 49}, {'q', 16}, {'a', 30}, {'m', 50}, {'1', 120},
               {'0', 129}};
  for (const Case& c : cases) EXPECT_EQ(PcKeyForAlt(c.typed), Extended(c.scan)) << char(c.typed);
  EXPECT_EQ(PcKeyForAlt('['), "");
  EXPECT_EQ(PcKeyForAlt(U'\u00E9'), "");
}

TEST(Cp437Test, EveryByteHasADistinctPrintableGlyphThatMapsBack) {
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_GE(glyph, 0x20u) << byte;  // never a control character
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << byte;
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << byte;
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), -1);
}

}  // namespace
