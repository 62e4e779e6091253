#include "burst_detector.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kiv::engine {

namespace {

// Motion and notch sums saturate: a stuck or absolute-position device must not wrap a sum around.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) noexcept {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

bool reaches(std::int32_t sum, std::int32_t distance) noexcept {
    return std::llabs(std::int64_t{sum}) >= std::int64_t{distance};
}

}  // namespace

std::int64_t queueWaitUs(std::uint32_t messageTimeMs, std::uint32_t tickAtReadMs) noexcept {
    const auto waitedMs = static_cast<std::int32_t>(tickAtReadMs - messageTimeMs);
    return waitedMs > 0 ? std::int64_t{waitedMs} * 1000 : 0;
}

std::optional<WheelCounters> BurstDetector::counters(std::string_view deviceName) const {
    const auto it = counters_.find(deviceName);
    if (it == counters_.end()) return std::nullopt;
    return it->second;
}

std::uint32_t BurstDetector::startRun() noexcept {
    if (++lastRunId_ == kNoRun) ++lastRunId_;
    activeRun_.store(lastRunId_, std::memory_order_release);
    return lastRunId_;
}

void BurstDetector::endBurstUncounted() noexcept {
    for (auto& [name, c] : counters_) c = WheelCounters{};
    closeBurst();
    burstFirstUs_ = 0;
    burstLastUs_ = 0;
}

ReportResult BurstDetector::handleMouseReport(std::string_view deviceName, const MouseReport& report,
                                              const ReportTime& time, const EngineParameters& parameters,
                                              WheelUnits units) {
    // The two steps that may need memory come first, so a report that cannot have it changes nothing: room
    // for the device's name, then its map entry. Once the name has been held, the same device needs neither
    // again.
    if (currentDevice_ != deviceName) currentDevice_.reserve(deviceName.size());
    auto entry = counters_.find(deviceName);
    if (entry == counters_.end()) entry = counters_.emplace(std::string(deviceName), WheelCounters{}).first;
    currentDevice_.assign(deviceName);  // fits: no allocation from here on

    // Motion counts only while a run may go on; each axis is tested on its own.
    if (!stopRequested()) {
        motionX_ = saturatingAdd(motionX_, report.dx);
        motionY_ = saturatingAdd(motionY_, report.dy);
        if (reaches(motionX_, parameters.stopDistance) || reaches(motionY_, parameters.stopDistance)) {
            requestStop();
            motionX_ = 0;
            motionY_ = 0;
        }
    }

    // The wheel flag together with any other button transition is not a wheel report.
    if (report.buttonFlags != kWheelFlag) return {.time = time};

    requestStop();  // a running run ends after its current tick
    motionX_ = 0;
    motionY_ = 0;

    // A report of unknown time waited at least from the latest it can have happened.
    if (time.readUs - time.happenedUs > kStaleWaitUs) {
        endBurstUncounted();
        return {.stale = true, .time = time};
    }
    // Reports are read in the order they came: none counts before the one read ahead of it.
    std::int64_t happenedUs = time.happenedUs;
    if (burstOpen_) happenedUs = std::max(happenedUs, burstLastUs_);
    if (!time.known) burstUntimed_ = true;

    WheelCounters& c = entry->second;
    std::int32_t notches = report.wheelDelta / kUnitsPerNotch;
    if (units == WheelUnits::Accumulated) {
        if ((c.units > 0 && report.wheelDelta < 0) || (c.units < 0 && report.wheelDelta > 0)) c.units = 0;
        c.units += report.wheelDelta;  // under a notch plus one report: well within range
        notches = c.units / kUnitsPerNotch;
        c.units -= notches * kUnitsPerNotch;
    }
    if (notches > 0) {
        lastDirection_ = WheelDirection::Up;
        c.down = 0;
        c.up = saturatingAdd(c.up, notches);
        c.burst = c.up;
    } else if (notches < 0) {
        lastDirection_ = WheelDirection::Down;
        c.up = 0;
        c.down = saturatingAdd(c.down, -notches);
        c.burst = c.down;
    }

    if (!burstOpen_) {
        burstOpen_ = true;
        burstFirstUs_ = happenedUs;
    }
    if (notches != 0) {
        // Its own estimate, not the one held to the report before: two reports put at the same time, or in
        // the wrong order, were not timed apart.
        if (burstHasNotch_ && time.happenedUs - lastNotchUs_ < kClumpGapUs) burstUntimed_ = true;
        burstHasNotch_ = true;
        lastNotchUs_ = time.happenedUs;
    }
    burstLastUs_ = happenedUs;
    return {.rearmQuietTimer = true, .time = time};
}

BurstEvaluation BurstDetector::evaluateBurst(bool enabled, const EngineParameters& parameters) {
    BurstEvaluation result;
    // Every evaluation starts the next burst from zero, also for a burst made only of sub-notch reports.
    const auto current = counters_.find(std::string_view(currentDevice_));
    if (current != counters_.end()) result.notches = current->second.burst;
    for (auto& [name, c] : counters_) c = WheelCounters{};

    if (current == counters_.end()) {
        closeBurst();
        burstFirstUs_ = 0;
        burstLastUs_ = 0;
        return result;
    }
    result.elapsedUs = burstOpen_ ? burstLastUs_ - burstFirstUs_ : 0;
    if (result.notches < kMinimumBurst || !enabled) {
        closeBurst();
        burstFirstUs_ = 0;
        return result;
    }

    // A burst whose reports could not be timed apart has no known rate.
    if (burstUntimed_) {
        result.untimed = true;
        closeBurst();
        burstFirstUs_ = 0;
        burstLastUs_ = 0;
        return result;
    }
    // A burst whose notches all came in one report has no duration and so no rate.
    if (burstOpen_ && result.elapsedUs > 0) {
        const double rate = (static_cast<double>(result.notches) * kRateScale) * kRadiansPerNotch /
                            static_cast<double>(result.elapsedUs);
        result.rate = rate;
        if (rate > parameters.trigger)
            result.run = RunRequest{lastDirection_, burstLastUs_,
                                    std::min(rate * kLaunchFraction, kMaxLaunchVelocity), startRun()};
    }
    closeBurst();
    burstFirstUs_ = 0;
    burstLastUs_ = 0;
    return result;
}

}  // namespace kiv::engine
