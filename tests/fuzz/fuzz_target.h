// What every fuzz target offers and uses: the libFuzzer entry point, which the
// corpus runner also calls once per checked-in input, and a failed check that
// names the broken promise and aborts, so the fuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

[[noreturn]] inline void FuzzFail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

inline void FuzzExpect(bool holds, const std::string& what) {
  if (!holds) FuzzFail(what);
}
