// In-place byte transforms of a text for the string commands.
#pragma once

#include <cstdint>
#include <string>

// Each byte XOR the low byte of mask.
void XorWithMask(std::string& text, int16_t& mask);
// Each byte XOR the key's bytes in turn.
void XorWithKey(std::string& text, const std::string& key);
// The same with the high bit flipped as well.
void XorWithKeyFlip(std::string& text, const std::string& key);
// The bytes in reverse order.
void ReverseInPlace(std::string& text);
