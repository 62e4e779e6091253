// The timing a run's worker asks of the system.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kiv::engine {

// The system timer period a run requests for its duration, from the system's supported range: 1 ms where the
// system offers it, otherwise the nearest period it supports.
constexpr std::uint32_t timerPeriodFor(std::uint32_t minPeriod, std::uint32_t maxPeriod) noexcept {
    return std::min(maxPeriod, std::max(minPeriod, std::uint32_t{1}));
}

}  // namespace kiv::engine
