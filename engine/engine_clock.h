// The engine's clock: microseconds of process life from a tick counter, for the whole life of the process.
#pragma once

#include <cstdint>

namespace kiv::engine {

// Converts counter readings into microseconds since the reading taken at start, truncated. The elapsed ticks
// are split into whole seconds and a remainder before scaling, so no intermediate value leaves the signed
// 64-bit range: the whole seconds would take 292,000 years to overflow, and the remainder is below one
// second's ticks, which stays exact for any frequency below 9.2 THz. Scaling the elapsed ticks by 1,000,000
// in one step would overflow after about 10.7 days with a 10 MHz counter.
class EngineClock {
  public:
    EngineClock() = default;  // not started: reads 0
    EngineClock(std::int64_t frequency, std::int64_t startCounter) noexcept
        : frequency_(frequency > 0 ? frequency : 0), startCounter_(startCounter) {}

    std::int64_t microsAt(std::int64_t counter) const noexcept;

  private:
    std::int64_t frequency_ = 0;  // 0: no usable counter, the clock stands at 0
    std::int64_t startCounter_ = 0;
};

}  // namespace kiv::engine
