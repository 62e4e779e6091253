#include "momentum_run.h"

#include <algorithm>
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

// Where a run's velocity stops: its minimum, or 0 where the minimum lies below it.
double decayFloor(double minVelocity) noexcept {
    return minVelocity > 0.0 ? minVelocity : 0.0;
}

struct Advance {
    double distance = 0.0;
    double velocity = 0.0;
    bool reachedEnd = false;
};

// The model's decay with time in closed form, for seconds from velocity: linear above the band, in
// proportion to itself inside it, linear below it, down to the run's floor.
Advance advanceAlongTheDecay(double velocity, double minVelocity, double seconds) noexcept {
    const double floor = decayFloor(minVelocity);
    Advance a{0.0, velocity, false};
    if (!(velocity > floor) || !(seconds > 0.0)) return a;
    double v = velocity, left = seconds;
    // Linear stretches: above the band down to its top, and below the band down to the floor.
    const auto linear = [&](double to) {
        const double toTime = (v - to) / kLinearDeceleration;
        if (left <= toTime) {
            a.distance += v * left - kLinearDeceleration * left * left / 2.0;
            v -= kLinearDeceleration * left;
            left = 0.0;
        } else {
            a.distance += (v * v - to * to) / (2.0 * kLinearDeceleration);
            v = to;
            left -= toTime;
        }
    };
    if (v > kDecayBandHigh) linear(std::max(floor, kDecayBandHigh));
    if (left > 0.0 && v > kDecayBandLow && v > floor) {
        const double to = std::max(floor, kDecayBandLow);
        const double toTime = std::log(v / to);  // the velocity falls by a factor e each second
        if (left <= toTime) {
            const double after = v * std::exp(-left);
            a.distance += v - after;
            v = after;
            left = 0.0;
        } else {
            a.distance += v - to;
            v = to;
            left -= toTime;
        }
    }
    if (left > 0.0 && v > floor) linear(floor);
    a.velocity = v;
    a.reachedEnd = !(v > floor);
    if (a.reachedEnd) a.velocity = floor;
    return a;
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

double remainingTravel(double velocity, double minVelocity) noexcept {
    const double floor = decayFloor(minVelocity);
    if (!(velocity > floor)) return 0.0;
    double travel = 0.0;
    double v = velocity;
    if (v > kDecayBandHigh) {
        const double to = std::max(floor, kDecayBandHigh);
        travel += (v * v - to * to) / (2.0 * kLinearDeceleration);
        v = to;
    }
    if (v > kDecayBandLow && v > floor) {
        const double to = std::max(floor, kDecayBandLow);
        travel += v - to;  // the velocity falls in proportion to itself: the distance is what it loses
        v = to;
    }
    if (v > floor) travel += (v * v - floor * floor) / (2.0 * kLinearDeceleration);
    return travel;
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
    const double v = state_.velocity;
    if (t.elapsedUs > kLateTickUs) {
        // A late tick follows the model's decay over its whole time, as the ticks on the beat would have.
        const Advance a = advanceAlongTheDecay(v, state_.minVelocity, static_cast<double>(t.elapsedUs) / 1e6);
        t.distance = a.distance;
        t.reachedEnd = a.reachedEnd;
        state_.velocity = a.velocity;
    } else {
        t.distance = (static_cast<double>(t.elapsedUs) * v) / 1000000.0;
        // The bound is never below what one beat travels, so that the ticks of a run on its beat keep the
        // model's course exactly, to its last tick.
        const double beatTravel = v * (static_cast<double>(kTickPauseUs) / 1000000.0);
        const double bound = std::max(remainingTravel(v, state_.minVelocity), beatTravel);
        if (t.distance > bound) {
            t.distance = bound;
            t.reachedEnd = true;
            state_.velocity = decayFloor(state_.minVelocity);
        } else if (kDecayBandLow < v && v < kDecayBandHigh) {
            // distance / velocity is the elapsed time in seconds.
            state_.velocity -= (t.distance / v) * v;
        } else {
            state_.velocity -= (t.distance / v) * kLinearDeceleration;
        }
    }
    t.units = truncateSaturating((kUnitsPerRadian * t.distance) * speedFactor);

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
