// The ASCII stand-ins of the console under a locale without the glyphs.
#include <gtest/gtest.h>

#include <string>

#include "door/dos/console_glyphs.h"

TEST(ConsoleGlyphs, EveryByteHasAPrintableStandInAndLinesLookLikeLines) {
  for (int byte = 0; byte < 256; ++byte) {
    const char shown = AsciiStandInForCp437(static_cast<uint8_t>(byte));
    EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << "byte " << byte << " gives " << int(shown);
  }
  struct Case {
    uint8_t byte;
    char shown;
  };
  const Case cases[] = {
      {'A', 'A'},  {'~', '~'},  {0x1B, '<'}, {0x07, '*'}, {0x00, ' '}, {0x7F, '^'},
      {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'}, {0xC9, '+'},
      {0xBC, '+'}, {0xCE, '+'}, {0xDB, '#'}, {0xDF, '"'}, {0xDC, '_'}, {0xB0, '.'},
      {0xB1, ':'}, {0xB2, '%'}, {0x82, 'e'}, {0x9A, 'U'}, {0xA5, 'N'}, {0xE3, 'p'},
      {0xF8, 'o'}, {0xFF, ' '},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AsciiStandInForCp437(c.byte), c.shown) << "byte " << int(c.byte);
}
