// Decides when a fast wheel burst starts a momentum run, and when a running run must stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine_types.h"
#include "message_clock.h"

namespace kiv::engine {

inline constexpr std::int64_t kQuietTimeUs = 20000;  // a burst ends when no wheel report comes for this long
inline constexpr unsigned kQuietTimerId = 0x1003;    // the quiet timer's identifier on the engine window
inline constexpr std::int32_t kMinimumBurst = 3;     // fewer notches never start a run
inline constexpr double kRateScale = 100000.0;
inline constexpr double kLaunchFraction = 0.8;  // launch velocity as a fraction of the burst rate

// The fastest burst a real wheel can make. A USB mouse sends at most one report per millisecond (1000 Hz),
// and a wheel turns at most one notch from one report to the next (a notch per millisecond is a wheel spun at
// more than 40 revolutions a second). The shortest burst that can start a run, 3 notches in 3 reports, then
// spans 2 ms from its first report to its last: rate 3 x 100000 x (2pi/24) / 2000 = 39.27. Longer bursts at
// that pace are slower (n notches over n - 1 ms). Reports that carry several notches each, or come closer
// than the report interval, come from something other than a turning wheel, or from a queue (see below); no
// run launches above this burst's launch velocity, 0.8 x 39.27 = 10pi = 31.42, whatever the rate was.
inline constexpr std::int64_t kFastestReportIntervalUs = 1000;
inline constexpr double kFastestBurstRate =
    kMinimumBurst * kRateScale * kRadiansPerNotch /
    static_cast<double>((kMinimumBurst - 1) * kFastestReportIntervalUs);
inline constexpr double kMaxLaunchVelocity = kFastestBurstRate * kLaunchFraction;

// Reports count at the time they happened, not when they were read: reports that waited in the queue while
// the engine's thread was held up (a busy or paging machine) are read microseconds apart, and their rate
// would say nothing about the wheel. When each happened comes from its message's time (MessageClock). Where
// that cannot tell, or two notches of a burst lie closer together than a wheel can report them (a clump of
// reports that waited together), the burst's rate is unknown and it starts no run: the user keeps the
// system's own scrolling of the turns, as without the engine.
inline constexpr std::int64_t kClumpGapUs = kFastestReportIntervalUs / 2;
// A wheel report that happened longer than this before it was read is stale: its burst is long over.
inline constexpr std::int64_t kStaleWaitUs = 50000;

// How long a report waited before it was read: the tick count at the read minus its message's time, both in
// milliseconds of the one 32-bit clock that wraps every 49.7 days, so the difference is taken modulo 2^32. A
// message time after the read counts as no wait.
std::int64_t queueWaitUs(std::uint32_t messageTimeMs, std::uint32_t tickAtReadMs) noexcept;

struct WheelCounters {
    std::int32_t up = 0;     // forward notches since the last backward notch
    std::int32_t down = 0;   // backward notches since the last forward notch
    std::int32_t burst = 0;  // the counter of the last counted direction
    std::int32_t units = 0;  // wheel units short of a notch, kept within a burst (WheelUnits::Accumulated)

    friend bool operator==(const WheelCounters&, const WheelCounters&) = default;
};

// The stop request as one run sees it. The detector keeps the id of the run that may go on in one atomic
// word; a stop request clears it, and a new run replaces it. A run is therefore told to stop by a wheel
// report, by the stop distance and also by the start of any later run, so an earlier run can never deliver
// after a later one has started.
class RunStopSignal {
  public:
    RunStopSignal(const std::atomic<std::uint32_t>& activeRun, std::uint32_t runId) noexcept
        : activeRun_(&activeRun), runId_(runId) {}
    bool requested() const noexcept { return activeRun_->load(std::memory_order_acquire) != runId_; }

  private:
    const std::atomic<std::uint32_t>* activeRun_;
    std::uint32_t runId_;
};

struct ReportResult {
    bool rearmQuietTimer = false;  // cancel the quiet timer and arm it again for kQuietTimeUs
    bool stale = false;            // a wheel report that waited longer than kStaleWaitUs: counted nowhere
    ReportTime time;               // when the report was read and when it happened
};

// What one evaluation saw and decided.
struct BurstEvaluation {
    std::int32_t notches = 0;       // the entry's burst count
    std::int64_t elapsedUs = 0;     // from the burst's first to its last wheel report
    std::optional<double> rate;     // only where a rate was computed
    std::optional<RunRequest> run;  // the run to start at once
    bool untimed = false;           // a burst that would be judged, whose rate is unknown: no run
};

// How a device's wheel units become notches. The supported mouse sends whole notches, and each report's
// units are truncated to notches on their own. A high-resolution wheel sends less than a notch per report:
// for such a mouse the units add up within a burst, each 120 count a notch, and a turn the other way drops
// what was left of the last one.
enum class WheelUnits { WholeNotches, Accumulated };

class BurstDetector {
  public:
    // Handles one report of a supported device, after the parameters were recomputed for it; time says when
    // it was read and when it happened. Out of memory for a new device's name or counters, it throws
    // std::bad_alloc and has changed nothing.
    //
    // A wheel report counts at the time it happened, never before the report read ahead of it. One whose
    // time is unknown, or whose notches follow the burst's last notches closer than kClumpGapUs, leaves the
    // burst's rate unknown. A wheel report that happened longer than kStaleWaitUs before it was read is
    // stale: the wheel was touched, so it stops a running run like any wheel report, but the burst it would
    // belong to has long been over. It ends the burst being collected, with no run, and starts none; the
    // first report read fresh again starts the next burst.
    ReportResult handleMouseReport(std::string_view deviceName, const MouseReport& report,
                                   const ReportTime& time, const EngineParameters& parameters,
                                   WheelUnits units = WheelUnits::WholeNotches);
    // A report read as it happened.
    ReportResult handleMouseReport(std::string_view deviceName, const MouseReport& report, std::int64_t nowUs,
                                   const EngineParameters& parameters) {
        return handleMouseReport(deviceName, report, ReportTime{nowUs, nowUs, true}, parameters);
    }

    // Evaluates the burst when the quiet timer expires; the caller starts the returned run at once.
    BurstEvaluation evaluateBurst(bool enabled, const EngineParameters& parameters);
    std::optional<RunRequest> onQuietTimer(bool enabled, const EngineParameters& parameters) {
        return evaluateBurst(enabled, parameters).run;
    }

    bool stopRequested() const noexcept { return activeRun_.load(std::memory_order_acquire) == kNoRun; }
    RunStopSignal stopSignal(std::uint32_t runId) const noexcept { return {activeRun_, runId}; }

    const std::string& currentDevice() const noexcept { return currentDevice_; }
    WheelDirection lastDirection() const noexcept { return lastDirection_; }
    std::optional<WheelCounters> counters(std::string_view deviceName) const;
    std::size_t deviceCount() const noexcept { return counters_.size(); }
    bool burstOpen() const noexcept { return burstOpen_; }
    std::int64_t burstFirstUs() const noexcept { return burstFirstUs_; }
    std::int64_t burstLastUs() const noexcept { return burstLastUs_; }
    std::int32_t motionX() const noexcept { return motionX_; }
    std::int32_t motionY() const noexcept { return motionY_; }

  private:
    static constexpr std::uint32_t kNoRun = 0;

    void requestStop() noexcept { activeRun_.store(kNoRun, std::memory_order_release); }
    std::uint32_t startRun() noexcept;
    void closeBurst() noexcept {
        burstOpen_ = false;
        burstHasNotch_ = false;
        burstUntimed_ = false;
    }
    void endBurstUncounted() noexcept;

    std::map<std::string, WheelCounters, std::less<>> counters_;
    std::string currentDevice_;
    WheelDirection lastDirection_ = WheelDirection::None;
    // The clock values are kept apart from whether a burst is open, so a report at time 0 opens one too.
    bool burstOpen_ = false;
    std::int64_t burstFirstUs_ = 0;
    std::int64_t burstLastUs_ = 0;
    bool burstHasNotch_ = false;  // a report of the open burst counted notches, the last at lastNotchUs_
    std::int64_t lastNotchUs_ = 0;
    bool burstUntimed_ = false;  // the open burst's rate is unknown
    std::int32_t motionX_ = 0;
    std::int32_t motionY_ = 0;
    std::uint32_t lastRunId_ = kNoRun;
    std::atomic<std::uint32_t> activeRun_{kNoRun};  // kNoRun: stop requested (the state at start)
};

}  // namespace kiv::engine
