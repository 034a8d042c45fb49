// Code page 437 as Unicode: the glyph the PC's character generator draws for
// each byte. Control bytes have glyphs of their own (01h is a smiling face), so a
// byte is always drawn and never acts on the host terminal.
#include "door/line/cp437.h"

#include <array>
#include <unordered_map>

namespace {

constexpr std::array<char32_t, 256> Glyphs = {
    U' ', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',  // 00-07 _ ☺ ☻ ♥ ♦ ♣ ♠ •  (00 NUL shows as a blank; 07 the bell's glyph, never a bell)
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',  // 08-0F ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼  (08 BS; 09 TAB; 0A LF; 0D CR)
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',  // 10-17 ► ◄ ↕ ‼ ¶ § ▬ ↨
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',  // 18-1F ↑ ↓ → ← ∟ ↔ ▲ ▼  (1B ESC: a glyph, never a sequence)
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',  // 20-27   ! " # $ % & '
    U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',  // 28-2F ( ) * + , - . /
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',  // 30-37 0 1 2 3 4 5 6 7
    U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',  // 38-3F 8 9 : ; < = > ?
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',  // 40-47 @ A B C D E F G
    U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',  // 48-4F H I J K L M N O
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',  // 50-57 P Q R S T U V W
    U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',  // 58-5F X Y Z [ \ ] ^ _
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',  // 60-67 ` a b c d e f g
    U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',  // 68-6F h i j k l m n o
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',  // 70-77 p q r s t u v w
    U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',  // 78-7F x y z { | } ~ ⌂  (7F DEL: house)
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',  // 80-87 Ç ü é â ä à å ç
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',  // 88-8F ê ë è ï î ì Ä Å
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',  // 90-97 É æ Æ ô ö ò û ù
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',  // 98-9F ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',  // A0-A7 á í ó ú ñ Ñ ª º
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',  // A8-AF ¿ ⌐ ¬ ½ ¼ ¡ « »
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',  // B0-B7 ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',  // B8-BF ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',  // C0-C7 └ ┴ ┬ ├ ─ ┼ ╞ ╟
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',  // C8-CF ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',  // D0-D7 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',  // D8-DF ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',  // E0-E7 α ß Γ π Σ σ µ τ
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',  // E8-EF Φ Θ Ω δ ∞ φ ε ∩
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',  // F0-F7 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',  // F8-FF ° ∙ · √ ⁿ ² ■    (FF no-break space)
};

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return Glyphs[byte]; }

int UnicodeToCp437(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<int>(glyph);
  static const std::unordered_map<char32_t, uint8_t> bytes = [] {
    std::unordered_map<char32_t, uint8_t> table;
    for (int byte = 255; byte >= 1; --byte) table[Glyphs[byte]] = static_cast<uint8_t>(byte);
    return table;
  }();
  auto found = bytes.find(glyph);
  return found == bytes.end() ? -1 : found->second;
}

bool Cp437UpperGlyphBetween(char32_t first, char32_t last) {
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    if (Glyphs[byte] >= first && Glyphs[byte] <= last) return true;
  return false;
}
