// The momentum run: a fast burst continued with a decaying velocity, ticking every 8 ms on its own worker.
#pragma once

#include <cstdint>
#include <optional>

#include "engine_types.h"

namespace kiv::engine {

inline constexpr double kUnitsPerRadian = kUnitsPerNotch / kRadiansPerNotch;
inline constexpr double kDecayBandLow =
    0.2;  // inside (low, high) the velocity decays in proportion to itself
inline constexpr double kDecayBandHigh = 0.5;
inline constexpr double kLinearDeceleration = 8.0;  // per second, outside the band
inline constexpr double kSlowestMinVelocity = 0.35;
inline constexpr double kFastestMinVelocity = 0.1;
inline constexpr double kSpeedSteps = 7.0;
inline constexpr std::int64_t kTickPauseUs = 8000;
// The closest one tick may follow the one before it. At every Speed of the panel a tick of this length gives
// wheel units for any velocity above the run's minimum, so the zero-units end is left to a decayed velocity.
inline constexpr std::int64_t kMinTickGapUs = kTickPauseUs / 2;
// A tick longer than this is late: a run's first tick follows the burst's last report by the quiet time and
// about one beat, every later tick the one before it by a beat. A late tick travels as the model's decay does
// over its time, in closed form, where the step of a tick on the beat (the distance of the velocity at its
// start) would overshoot more the longer it is.
inline constexpr std::int64_t kLateTickUs = 36000;

enum class RunEnd { Decayed, Zero, Stopped, StoppedAtStart };

struct RunState {
    WheelDirection direction = WheelDirection::None;
    std::int64_t lastUs = 0;  // time of the previous tick; the first measures from the burst's last report
    double velocity = 0.0;
    double minVelocity = 0.0;
    std::int32_t unitAccumulator = 0;  // units computed but not yet delivered
    std::int32_t lastUnits = 1;        // units of the previous tick
};

struct TickResult {
    std::int64_t elapsedUs = 0;
    double distance = 0.0;
    std::int32_t units = 0;
    std::int32_t notches = 0;  // whole notches to deliver now, in a row
    bool reachedEnd = false;   // held to the run's remaining travel, which ends the run
};

// The run's minimum velocity for the speed factor read at its start.
double minVelocityFor(double speedFactor) noexcept;

// How far a run still travels from velocity down to minVelocity (or to 0 where the minimum lies below it)
// along the model's decay with time: linear above the band, in proportion to itself inside it, linear below
// it. In the unit of a tick's distance; 0 where velocity is not above the minimum.
double remainingTravel(double velocity, double minVelocity) noexcept;

// One run as a sequence of steps: construct, startCheck, then tick / (deliver, sleep) / checkAfterSleep until
// a check reports the end. runMomentum below walks these steps on a real worker; the simulator walks them on
// a virtual clock. The steps do no allocation and no system call.
class MomentumRun {
  public:
    // The launch velocity is held to kMaxLaunchVelocity (burst_detector.h), whatever the request says. From
    // there the velocity decays with the clock alone, so no run lasts longer than one launched at that bound
    // (about 4.8 s down to a velocity of 0).
    MomentumRun(const RunRequest& request, double speedFactorAtStart) noexcept;

    // The check before the first tick: a stop requested since the evaluation, or a launch velocity already at
    // or below the minimum, ends the run without a tick.
    std::optional<RunEnd> startCheck(bool stopRequested) const noexcept;
    // One tick at nowUs; speedFactor is read anew for every tick, so a settings change takes effect in the
    // run. A tick that comes late (a quiet timer that fired late, a worker the system did not run) travels no
    // farther than the run has left to go, and one that reaches that end ends the run: however late it
    // comes, a run never delivers more than its whole course. No tick of one beat or less is held.
    // (kLateTickUs says which ticks follow the decay in closed form.)
    TickResult tick(std::int64_t nowUs, double speedFactor) noexcept;
    // The check after a tick's sleep.
    std::optional<RunEnd> checkAfterSleep(bool stopRequested) const noexcept;

    const RunState& state() const noexcept { return state_; }

  private:
    std::optional<RunEnd> loopEnd() const noexcept;

    RunState state_;
};

// What a run's worker needs from its world; the real worker binds these to the system, tests to plain data.
class RunContext {
  public:
    virtual ~RunContext() = default;
    virtual std::int64_t nowMicros() = 0;
    virtual double speedFactor() = 0;
    virtual bool stopRequested() = 0;
    virtual void deliverNotch(WheelDirection direction) = 0;
    // Pauses the worker for about pauseUs (always above 0); a real timer may come back later, or a little
    // early where it is coarser than the pause.
    virtual void sleepMicros(std::int64_t pauseUs) = 0;
    // Called after a tick's deliveries, before its pause.
    virtual void tickDone(std::int64_t /*tickStartUs*/, std::int32_t /*notches*/) {}
};

struct RunOutcome {
    RunEnd end = RunEnd::StoppedAtStart;
    std::int32_t ticks = 0;
    std::int64_t notches = 0;
};

// The worker's body after the target has been captured and the timer resolution raised. The pause after
// every tick keeps the ticks on a beat of kTickPauseUs, never closer than kMinTickGapUs (TickBeat in
// run_timing.h).
RunOutcome runMomentum(const RunRequest& request, RunContext& context);

}  // namespace kiv::engine
