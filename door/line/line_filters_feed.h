// For the filters' tests and fuzzer: caller input fed through a fresh pair of
// line filters cut into pieces of a given size, as reads of the line may cut it.
#pragma once

#include <cstdint>
#include <string>

#include "door/line/line_filters.h"

struct FilteredInput {
  std::string keys, replies;
  bool holding = false;  // bytes wait for the next read
  std::string released;  // what they give up as when their time runs out
};

inline FilteredInput FeedLineFilters(const LineOptions& options, const std::string& input,
                                     size_t piece) {
  LineFilters filters(options);
  FilteredInput out;
  for (size_t at = 0; at < input.size(); at += piece) {
    const std::string part = input.substr(at, piece);
    filters.Input(reinterpret_cast<const uint8_t*>(part.data()), part.size(), out.keys,
                  out.replies);
  }
  out.holding = filters.Holding();
  if (out.holding) filters.ReleaseHeld(out.released);
  return out;
}
