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

// Keeps a run's ticks on a beat: points one tick pause apart from the run's first tick. The pause after a
// tick lasts until the beat's next point, so neither the time a tick's deliveries take nor a timer that wakes
// late adds up from tick to tick, and a stall does not move the beat either. A tick never follows the one
// before it by less than the minimum gap, though: a tick's units come from its elapsed time, and a tick that
// followed at once (a late wake-up caught up, or a timer that only wakes on the system's default beat of
// about 15.6 ms) would find no time passed, compute no units and end the run although its velocity is still
// high. A tick that would come too soon waits out the minimum gap, and the one after it is back on the beat.
class TickBeat {
  public:
    TickBeat(std::int64_t pauseUs, std::int64_t minGapUs) noexcept : pauseUs_(pauseUs), minGapUs_(minGapUs) {}

    // When the tick after the one that began at tickStartUs is due: the beat's next point, but not before the
    // minimum gap has passed.
    std::int64_t nextTickAt(std::int64_t tickStartUs) noexcept {
        if (!started_) {
            started_ = true;
            firstTickUs_ = tickStartUs;
        }
        const std::int64_t sinceFirst = std::max(tickStartUs, firstTickUs_) - firstTickUs_;
        const std::int64_t nextPoint = firstTickUs_ + (sinceFirst / pauseUs_ + 1) * pauseUs_;
        return std::max(nextPoint, tickStartUs + minGapUs_);
    }

  private:
    std::int64_t pauseUs_;
    std::int64_t minGapUs_;
    bool started_ = false;
    std::int64_t firstTickUs_ = 0;  // the beat's first point
};

}  // namespace kiv::engine
