// Control bytes of outside text: blanked in a field, a caret and a letter in a
// message; printable ASCII and the CP437 letters 80h-FFh pass as they are.
#include "door/dos/control_bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlBytes, EachIsABlankInAFieldAndACaretLetterInAMessage) {
  const struct {
    std::string text, blanked, visible;
  } cases[] = {
      {std::string("\0", 1), " ", "^@"},
      {"\x07", " ", "^G"},
      {"\t\r\n", "   ", "^I^M^J"},
      {"\x1b]0;x\x1b\\", " ]0;x \\", "^[]0;x^[\\"},
      {"\x1f\x7f", "  ", "^_^?"},
      {" ~AZaz09^[", " ~AZaz09^[", " ~AZaz09^["},
      {"\x80\x9b\xb0\xe1\xff", "\x80\x9b\xb0\xe1\xff", "\x80\x9b\xb0\xe1\xff"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string blanked = c.text;
    BlankControlBytes(blanked);
    EXPECT_EQ(blanked, c.blanked) << c.visible;
    EXPECT_EQ(VisibleControlBytes(c.text), c.visible);
  }
}

TEST(ControlBytes, NoByteOfAnyTextIsLeftAControlByte) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  std::string blanked = every;
  BlankControlBytes(blanked);
  ASSERT_EQ(blanked.size(), every.size());
  const std::string visible = VisibleControlBytes(every);
  EXPECT_EQ(visible.size(), every.size() + 33);
  for (const std::string& text : {blanked, visible})
    for (const char c : text) EXPECT_FALSE(IsControlByte(static_cast<unsigned char>(c)));
  EXPECT_EQ(visible.substr(visible.size() - 128), every.substr(128));
}

}  // namespace
