// The timing a run's worker asks of the system.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kiv::engine {

// The system timer period a run requests for its duration, from the system's supported range: 1 ms where the
// system offers it, otherwise the nearest period it supports.
constexpr std::uint32_t timerPeriodFor(std::uint32_t minPeriod, std::uint32_t maxPeriod) noexcept {
    return std::min(maxPeriod, std::max(minPeriod, std::uint32_t{1}));
}

// Keeps a run's ticks on a beat of one tick pause: the pause after a tick lasts until one pause after the
// previous deadline, so neither the time a tick's deliveries take nor a timer that wakes a little late adds
// up from tick to tick. A worker that has fallen behind by a whole pause or more (a stall) starts a new beat
// instead of catching up.
class TickBeat {
  public:
    explicit TickBeat(std::int64_t pauseUs) noexcept : pauseUs_(pauseUs) {}

    // How long to pause after the tick that began at tickStartUs, the time now being nowUs.
    std::int64_t pauseAfterTick(std::int64_t tickStartUs, std::int64_t nowUs) noexcept {
        std::int64_t deadline = deadlineUs_.value_or(tickStartUs) + pauseUs_;
        if (nowUs - deadline >= pauseUs_) deadline = nowUs;
        deadlineUs_ = deadline;
        return std::max<std::int64_t>(deadline - nowUs, 0);
    }

  private:
    std::int64_t pauseUs_;
    std::optional<std::int64_t> deadlineUs_;
};

}  // namespace kiv::engine
