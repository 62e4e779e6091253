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
// up from tick to tick. The beat never brings a tick closer than the minimum gap to the one before it: a
// tick's units come from its elapsed time, and a tick that followed at once (a late wake-up caught up, or a
// timer that only wakes on the system's default beat of about 15.6 ms) would find no time passed, compute no
// units and end the run although its velocity is still high. A worker that has fallen behind by a whole
// pause or more (a stall) starts a new beat from its current tick instead of catching up.
class TickBeat {
  public:
    TickBeat(std::int64_t pauseUs, std::int64_t minGapUs) noexcept : pauseUs_(pauseUs), minGapUs_(minGapUs) {}

    // How long to pause after the tick that began at tickStartUs, the time now being nowUs.
    std::int64_t pauseAfterTick(std::int64_t tickStartUs, std::int64_t nowUs) noexcept {
        // Never more than one pause from this tick's start, also after a tick that came early.
        std::int64_t deadline = std::min(deadlineUs_.value_or(tickStartUs), tickStartUs) + pauseUs_;
        if (nowUs - deadline >= pauseUs_) deadline = tickStartUs + pauseUs_;
        deadlineUs_ = deadline;
        return std::max(deadline - nowUs, gapLeft(tickStartUs, nowUs));
    }

    // What is left of the minimum gap after the tick that began at tickStartUs: a sleep may come back early
    // where the system's timer is coarser than the pause asked for.
    std::int64_t gapLeft(std::int64_t tickStartUs, std::int64_t nowUs) const noexcept {
        return std::max<std::int64_t>(tickStartUs + minGapUs_ - nowUs, 0);
    }

  private:
    std::int64_t pauseUs_;
    std::int64_t minGapUs_;
    std::optional<std::int64_t> deadlineUs_;
};

}  // namespace kiv::engine
