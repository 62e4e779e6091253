#include "momentum_run.h"

#include <cmath>
#include <limits>

#include "burst_detector.h"
#include "run_timing.h"

namespace kiv::engine {

namespace {

// Truncates toward zero into the signed 32-bit range, saturating where the value lies outside it: a worker
// stalled for hours, or a huge Speed value, must not wrap its units around.
std::int32_t truncateSaturating(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

double minVelocityFor(double speedFactor) noexcept {
    // The speed index is the integer part of the speed factor divided by 6, in integer division.
    double whole = std::trunc(speedFactor);
    if (std::isnan(whole)) whole = 0.0;
    constexpr double kLimit = 9.0e18;
    const auto index =
        static_cast<std::int64_t>(whole > kLimit ? kLimit : (whole < -kLimit ? -kLimit : whole)) / 6;
    return kSlowestMinVelocity -
           ((kSlowestMinVelocity - kFastestMinVelocity) / kSpeedSteps) * static_cast<double>(index);
}

MomentumRun::MomentumRun(const RunRequest& request, double speedFactorAtStart) noexcept {
    state_.direction = request.direction;
    state_.lastUs = request.startUs;
    // Whoever asked for the run, it never launches faster than the fastest burst of a real wheel allows.
    state_.velocity = request.velocity > kMaxLaunchVelocity ? kMaxLaunchVelocity : request.velocity;
    state_.minVelocity = minVelocityFor(speedFactorAtStart);
}

std::optional<RunEnd> MomentumRun::loopEnd() const noexcept {
    if (state_.lastUnits == 0) return RunEnd::Zero;
    // A speed factor beyond the sliders' range gives a minimum below zero; a velocity that has reached zero
    // makes no further notch (its units only drive the accumulator down), so the run ends there.
    if (!(state_.velocity > state_.minVelocity) || !(state_.velocity > 0.0)) return RunEnd::Decayed;
    return std::nullopt;
}

std::optional<RunEnd> MomentumRun::startCheck(bool stopRequested) const noexcept {
    if (stopRequested) return RunEnd::StoppedAtStart;
    return loopEnd();
}

std::optional<RunEnd> MomentumRun::checkAfterSleep(bool stopRequested) const noexcept {
    if (stopRequested) return RunEnd::Stopped;
    return loopEnd();
}

TickResult MomentumRun::tick(std::int64_t nowUs, double speedFactor) noexcept {
    TickResult t;
    t.elapsedUs = nowUs - state_.lastUs;
    state_.lastUs = nowUs;
    t.distance = (static_cast<double>(t.elapsedUs) * state_.velocity) / 1000000.0;
    t.units = truncateSaturating((kUnitsPerRadian * t.distance) * speedFactor);

    // distance / velocity is the elapsed time in seconds.
    const double v = state_.velocity;
    if (kDecayBandLow < v && v < kDecayBandHigh)
        state_.velocity -= (t.distance / v) * v;
    else
        state_.velocity -= (t.distance / v) * kLinearDeceleration;

    state_.lastUnits = t.units;
    if (t.units != 0) {
        std::int64_t accumulated = std::int64_t{state_.unitAccumulator} + t.units;
        if (accumulated >= kUnitsPerNotch) {
            const std::int64_t notches = accumulated / kUnitsPerNotch;
            accumulated -= notches * kUnitsPerNotch;
            t.notches = static_cast<std::int32_t>(notches);
        }
        // Only a negative velocity (a minimum below zero from a huge Speed value) can push the sum down.
        state_.unitAccumulator = accumulated < std::numeric_limits<std::int32_t>::min()
                                     ? std::numeric_limits<std::int32_t>::min()
                                     : static_cast<std::int32_t>(accumulated);
    }
    return t;
}

RunOutcome runMomentum(const RunRequest& request, RunContext& context) {
    MomentumRun run(request, context.speedFactor());
    RunOutcome outcome;
    if (auto end = run.startCheck(context.stopRequested())) {
        outcome.end = *end;
        return outcome;
    }
    TickBeat beat(kTickPauseUs, kMinTickGapUs);
    for (;;) {
        const std::int64_t tickStartUs = context.nowMicros();
        const TickResult t = run.tick(tickStartUs, context.speedFactor());
        ++outcome.ticks;
        for (std::int32_t i = 0; i < t.notches; ++i) context.deliverNotch(request.direction);
        outcome.notches += t.notches;
        context.tickDone(tickStartUs, t.notches);
        // A sleep that comes back early (a timer coarser than the pause) is followed by another.
        const std::int64_t dueUs = beat.nextTickAt(tickStartUs);
        for (std::int64_t now = context.nowMicros(); now < dueUs; now = context.nowMicros())
            context.sleepMicros(dueUs - now);
        if (auto end = run.checkAfterSleep(context.stopRequested())) {
            outcome.end = *end;
            return outcome;
        }
    }
}

}  // namespace kiv::engine
