// In-place byte transforms of a text for the string commands: three XOR forms
// (each its own inverse) and a reversal. None changes the text's length; an empty
// key leaves the text as it is.
#include "door/dos/dos_byte_transforms.h"

#include <algorithm>

namespace {

constexpr uint8_t HighBit = 0x80;

void XorCycling(std::string& text, const std::string& key, uint8_t extra) {
  if (key.empty()) return;
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^
                                static_cast<uint8_t>(key[i % key.size()]) ^ extra);
}

}  // namespace

void XorWithMask(std::string& text, int16_t& mask) {
  uint8_t low = static_cast<uint8_t>(mask & 0xFF);
  for (char& c : text) c = static_cast<char>(static_cast<uint8_t>(c) ^ low);
}

void XorWithKey(std::string& text, const std::string& key) { XorCycling(text, key, 0); }

void XorWithKeyFlip(std::string& text, const std::string& key) {
  XorCycling(text, key, HighBit);
}

void ReverseInPlace(std::string& text) { std::reverse(text.begin(), text.end()); }
