// The values that travel between the parts of the hyper-scroll engine.
#pragma once

#include <atomic>
#include <cstdint>

namespace kiv::engine {

// One wheel notch is 120 wheel units (WHEEL_DELTA); the modelled wheel turns 2π/24 per notch.
inline constexpr std::int32_t kUnitsPerNotch = 120;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kNotchesPerRevolution = 24.0;
inline constexpr double kRadiansPerNotch = kTwoPi / kNotchesPerRevolution;

// The report flag that, on its own, marks a vertical-wheel report (RI_MOUSE_WHEEL).
inline constexpr std::uint16_t kWheelFlag = 0x0400;

// One raw report of a supported mouse.
struct MouseReport {
    std::uint16_t buttonFlags = 0;
    std::int16_t wheelDelta = 0;  // 120 per notch, positive when the wheel turns forward
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// The three values that the burst evaluation and the momentum run read.
struct EngineParameters {
    double trigger = 0.8;             // a burst starts a run only if its rate is greater than this
    double speedFactor = 23.0;        // scales a run's output
    std::int32_t stopDistance = 285;  // motion on either axis, in device counts, that stops a run

    friend bool operator==(const EngineParameters&, const EngineParameters&) = default;
};

enum class WheelDirection : std::uint8_t { None = 0, Up = 1, Down = 2 };

// What a successful burst evaluation hands to the momentum run.
struct RunRequest {
    WheelDirection direction = WheelDirection::None;
    std::int64_t startUs = 0;  // the burst's last wheel report
    double velocity = 0.0;     // launch velocity, in the unit of the burst rate
    std::uint32_t runId = 0;   // the run's own stop signal (see RunStopSignal)
};

// The engine parameters as the threads share them: the UI thread recomputes them before every report, the
// settings watcher after every change, and a run's worker reads the speed factor in every tick. Each field is
// one atomic word, written and read whole; no lock is taken.
class SharedEngineParameters {
  public:
    static_assert(std::atomic<double>::is_always_lock_free);

    EngineParameters load() const noexcept {
        return {trigger_.load(std::memory_order_relaxed), speedFactor_.load(std::memory_order_relaxed),
                stopDistance_.load(std::memory_order_relaxed)};
    }
    void store(const EngineParameters& p) noexcept {
        trigger_.store(p.trigger, std::memory_order_relaxed);
        speedFactor_.store(p.speedFactor, std::memory_order_relaxed);
        stopDistance_.store(p.stopDistance, std::memory_order_relaxed);
    }
    double speedFactor() const noexcept { return speedFactor_.load(std::memory_order_relaxed); }
    void setTrigger(double v) noexcept { trigger_.store(v, std::memory_order_relaxed); }
    void setSpeedFactor(double v) noexcept { speedFactor_.store(v, std::memory_order_relaxed); }
    void setStopDistance(std::int32_t v) noexcept { stopDistance_.store(v, std::memory_order_relaxed); }

  private:
    std::atomic<double> trigger_{EngineParameters{}.trigger};
    std::atomic<double> speedFactor_{EngineParameters{}.speedFactor};
    std::atomic<std::int32_t> stopDistance_{EngineParameters{}.stopDistance};
};

// The engine's copy of the user's settings, shared by the UI thread and the settings watcher.
// The start values hold until the registry supplies a value.
struct Settings {
    std::atomic<std::uint32_t> threshold{0};
    std::atomic<std::uint32_t> speed{3};
    std::atomic<std::uint32_t> stop{100};
    std::atomic<bool> enabled{true};
};

}  // namespace kiv::engine
