#include "engine_clock.h"

namespace kiv::engine {

namespace {
constexpr std::int64_t kMicrosPerSecond = 1000000;
}

std::int64_t EngineClock::microsAt(std::int64_t counter) const noexcept {
    if (frequency_ == 0) return 0;
    // The counter never runs backwards; the unsigned difference also stays right across a wrap of its sign.
    const auto elapsed = static_cast<std::int64_t>(static_cast<std::uint64_t>(counter) -
                                                   static_cast<std::uint64_t>(startCounter_));
    const std::int64_t seconds = elapsed / frequency_;
    const std::int64_t remainder = elapsed % frequency_;
    return seconds * kMicrosPerSecond + remainder * kMicrosPerSecond / frequency_;
}

}  // namespace kiv::engine
