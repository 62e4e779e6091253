/*
 * Carries each mouse report through matching, parameter computation and burst detection, and
 * publishes the outcome for other threads. Settings are kept beside the parameters derived from
 * them: a report recomputes all parameters from the settings, while a watcher pass updates just
 * the ones whose values were read. The quiet timer then judges the burst with the published
 * parameters.
 */
#include "scroll_engine.h"

namespace kiv::engine {

ScrollEngine::ScrollEngine(const DeviceProfile* alsoServeForTests)
    : listedProfile_{"", supportedMouseProfile().coefficients} {
    profiles_.addProfile(supportedMouseProfile());
    if (alsoServeForTests) profiles_.addProfile(*alsoServeForTests);
}

ReportResult ScrollEngine::onMouseReport(std::string& interfaceName, const MouseReport& report,
                                         std::int64_t nowUs, MessageStamp stamp) {
    return onMouseReport(interfaceName, report, messageClock_.timeOf(stamp.timeMs, nowUs));
}

ReportResult ScrollEngine::onMouseReport(std::string& interfaceName, const MouseReport& report,
                                         const ReportTime& time) {
    const MouseMatch match = matcher_.match(interfaceName);
    const DeviceProfile* profile = match.profile;
    // Returning before the first store leaves the previous profile and parameters in force; the
    // result carries only the report's time.
    if (!profile) return {.time = time};
    const EngineParameters p = computeParameters(settings_.threshold.load(std::memory_order_relaxed),
                                                 settings_.speed.load(std::memory_order_relaxed),
                                                 settings_.stop.load(std::memory_order_relaxed), *profile);
    // The detector works with the parameters just computed. It is also the one step that can fail (out of
    // memory for a new device), and does so before it changes anything; the current profile and the shared
    // parameters follow only a report that it took, so a report that fails is dropped whole.
    const ReportResult result = detector_.handleMouseReport(
        interfaceName, report, time, p, match.listed ? WheelUnits::Accumulated : WheelUnits::WholeNotches);
    // The release store pairs with the acquire load in currentProfile(), so a thread that sees the
    // pointer also sees the profile behind it.
    currentProfile_.store(profile, std::memory_order_release);
    parameters_.store(p);
    return result;
}

BurstEvaluation ScrollEngine::onQuietTimer() {
    return detector_.evaluateBurst(settings_.enabled.load(std::memory_order_relaxed), parameters_.load());
}

void ScrollEngine::applyLoadedSettings(const SettingsReads& reads) noexcept {
    if (reads.threshold) settings_.threshold.store(*reads.threshold, std::memory_order_relaxed);
    if (reads.speed) settings_.speed.store(*reads.speed, std::memory_order_relaxed);
    if (reads.stop) settings_.stop.store(*reads.stop, std::memory_order_relaxed);
    // Only the value 1 turns the engine on; a stored 0 or 2 turns it off, and an absent value
    // keeps the current state.
    if (reads.enabled) settings_.enabled.store(*reads.enabled == 1, std::memory_order_relaxed);
}

void ScrollEngine::applySettingsChange(const SettingsReads& reads, const ParameterCoefficients& c) noexcept {
    if (reads.threshold) {
        // Both stores are needed. The parameter takes effect without waiting for a report, and the
        // setting keeps it in effect, since the next report from a served mouse recomputes the
        // parameters from the settings.
        settings_.threshold.store(*reads.threshold, std::memory_order_relaxed);
        parameters_.setTrigger(triggerFor(*reads.threshold, c));
    }
    if (reads.speed) {
        settings_.speed.store(*reads.speed, std::memory_order_relaxed);
        parameters_.setSpeedFactor(speedFactorFor(*reads.speed, c));
    }
    if (reads.stop) {
        settings_.stop.store(*reads.stop, std::memory_order_relaxed);
        parameters_.setStopDistance(stopDistanceFor(*reads.stop, c));
    }
    if (reads.enabled) settings_.enabled.store(*reads.enabled == 1, std::memory_order_relaxed);
}

ParameterCoefficients ScrollEngine::watcherCoefficients() const noexcept {
    // The pointer is loaded once, so the null test and the read of the coefficients concern the
    // same profile even if a report changes it meanwhile.
    const DeviceProfile* profile = currentProfile();
    return profile ? profile->coefficients : kFallbackCoefficients;
}

}  // namespace kiv::engine
