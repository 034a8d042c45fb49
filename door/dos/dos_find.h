// DOS find first, as a door program calls it.
// Arguments by reference as the kit passes them.
#pragma once

#include <cstdint>
#include <string>

// DOS find first: the first entry matching fileSpec (ended by a 0 byte) under
// the attribute mask, written into work as DOS fills its transfer area; result
// 0, or the DOS error code (2, 3 or 18).
void DosFindFirst(const std::string& fileSpec, int16_t& attributes, std::string& work,
                  int16_t& result);
