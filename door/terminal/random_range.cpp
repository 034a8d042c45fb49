// RandomRange: the generator is seeded from the clock on every call, so two
// calls within one clock tick (1/18.2 second) give the same number.
#include <cmath>
#include <random>

#include "door/dos/clock.h"
#include "door/terminal/kit_utilities.h"

namespace {

constexpr double TicksPerSecond = 1193182.0 / 65536.0;

}  // namespace

void RandomRange(int& low, int& high, int& result) {
  const auto tick = static_cast<std::uint32_t>(std::floor(ClockSeconds() * TicksPerSecond));
  std::mt19937 generator(tick);
  const double fraction = generator() / 4294967296.0;  // 0 <= r < 1
  const double span = static_cast<double>(high) - static_cast<double>(low);
  result = static_cast<int>(std::floor(fraction * span) + low);
}
