// Coverage-guided fuzzing of the engine's road: report streams of any shape from supported and other devices,
// device names of any length, any 32-bit settings at start and from the settings watcher, quiet timers and
// the runs they start, each run driven on a clock whose sleeps wake late or early.
//
// What must hold whatever comes in: a burst starts a run only from three notches or more, over a time that
// is not zero, and only while hyper-scroll is on; no run launches above the fastest burst of a real wheel,
// however long its reports waited in the queue; every run ends; no step overflows or reads out of bounds (the
// build runs under ASan and UBSan).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"

namespace {

using namespace kiv::engine;

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "engine road: %s\n", what);
    std::abort();
}

std::optional<std::uint32_t> maybeSetting(FuzzedDataProvider& in) {
    if (!in.ConsumeBool()) return std::nullopt;
    // Mostly the panel's range, but any 32-bit number the registry can hold.
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 9)
                            : in.ConsumeIntegral<std::uint32_t>();
}

SettingsReads settingsReads(FuzzedDataProvider& in) {
    SettingsReads reads;
    reads.threshold = maybeSetting(in);
    reads.speed = maybeSetting(in);
    reads.stop = maybeSetting(in);
    reads.enabled = maybeSetting(in);
    return reads;
}

std::string deviceName(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
            return "\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&2B4C1D&0&0000#{378DE44C-56EF-11D1-BC8C-"
                   "00A0C91E6BF6}";
        case 1:
            return "\\\\?\\hid#vid_0b7c&pid_4e31&mi_01#8&1&0&0000#{378de44c}";
        case 2:
            return "\\\\?\\HID#VID_0B7C&PID_4E08&MI_00#7&1&0&0000";
        case 3: {
            // The supported id anywhere in a name of any length, or at its very end.
            std::string name = in.ConsumeRandomLengthString(1024);
            name.insert(std::min(name.size(), in.ConsumeIntegral<std::size_t>() % (name.size() + 1)),
                        "VID_0B7C&PID_4E31");
            return name;
        }
        default:
            return in.ConsumeRandomLengthString(4096);
    }
}

// A worker's world whose sleeps wake late or early by amounts from the input; a sleep always lets some time
// pass. Bounded: it asks the run to stop after a number of ticks.
class FuzzedWorker final : public RunContext {
  public:
    FuzzedWorker(FuzzedDataProvider& in, std::int64_t startUs, double speedFactor)
        : in_(in), now_(startUs), speedFactor_(speedFactor), ticksLeft_(in.ConsumeIntegralInRange(0, 300)) {}
    std::int64_t nowMicros() override { return now_; }
    double speedFactor() override { return speedFactor_; }
    bool stopRequested() override { return ticksLeft_ == 0; }
    void deliverNotch(WheelDirection) override { now_ += in_.ConsumeIntegralInRange<std::int64_t>(0, 2000); }
    void sleepMicros(std::int64_t pauseUs) override {
        require(pauseUs > 0, "a pause of no time");
        require(pauseUs <= kTickPauseUs, "a pause longer than the tick pause");
        switch (in_.ConsumeIntegralInRange(0, 3)) {
            case 0:  // early, as Sleep may be below the timer's resolution
                now_ += std::max<std::int64_t>(1, pauseUs * in_.ConsumeIntegralInRange(0, 99) / 100);
                break;
            case 1:  // late, as a loaded machine wakes a worker
                now_ += pauseUs + in_.ConsumeIntegralInRange<std::int64_t>(0, 200000);
                break;
            case 2:  // on a coarse timer's beat
                now_ = (now_ + pauseUs + 15624) / 15625 * 15625;
                break;
            default:
                now_ += pauseUs;
        }
    }
    void tickDone(std::int64_t tickStartUs, std::int32_t notches) override {
        require(notches >= 0, "a tick delivered a negative number of notches");
        if (lastTickUs_)
            require(tickStartUs - *lastTickUs_ >= kMinTickGapUs, "ticks closer than the minimum gap");
        lastTickUs_ = tickStartUs;
        if (ticksLeft_ > 0) --ticksLeft_;
    }

  private:
    FuzzedDataProvider& in_;
    std::int64_t now_;
    double speedFactor_;
    int ticksLeft_;
    std::optional<std::int64_t> lastTickUs_;
};

// The run step by step, ticks as the input spaces them, and then one tick late enough for any velocity to
// have decayed: the run must end there.
void runToItsEnd(FuzzedDataProvider& in, const RunRequest& request, double speedFactor) {
    MomentumRun run(request, speedFactor);
    std::optional<RunEnd> end = run.startCheck(false);
    std::int64_t now = request.startUs;
    for (int tick = 0; tick < 200 && !end; ++tick) {
        now += in.ConsumeIntegralInRange<std::int64_t>(kMinTickGapUs, 1000000);
        const double before = run.state().velocity;
        const TickResult t = run.tick(now, speedFactor);
        // No tick travels farther than the run had left to go (or than one beat, which the beat keeps).
        const double bound = std::max(remainingTravel(before, run.state().minVelocity),
                                      before * static_cast<double>(kTickPauseUs) / 1e6);
        require(!(t.distance > bound * (1 + 1e-12) + 1e-15), "a tick beyond the rest of the run");
        require(t.notches >= 0, "a tick delivered a negative number of notches");
        require(run.state().unitAccumulator < kUnitsPerNotch, "a whole notch left in the accumulator");
        end = run.checkAfterSleep(false);
    }
    if (end) return;
    // The velocity falls by at least 8 per second outside the decay band and stays below 0.5 inside it.
    const double seconds = std::max(run.state().velocity, 0.0) / kLinearDeceleration + 2.0;
    now += static_cast<std::int64_t>(std::min(seconds * 1e6, 1e18));
    (void)run.tick(now, speedFactor);
    require(run.checkAfterSleep(false).has_value(), "a run that never ends");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    ScrollEngine engine;
    engine.applyLoadedSettings(settingsReads(in));
    std::int64_t now = in.ConsumeIntegralInRange<std::int64_t>(0, 3);
    // Any tick count at the engine's start, so that its wrap comes up too.
    const std::uint32_t tickBase = in.ConsumeIntegral<std::uint32_t>();
    std::optional<std::int64_t> quietTimerDue;
    // What the road was handed since the last evaluation: notches of supported wheel reports, and at which
    // times such reports came.
    std::int64_t notchesSinceEvaluation = 0;
    std::optional<std::int64_t> firstWheelUs, lastWheelUs;
    bool waitedSinceEvaluation = false;  // a report counted before its read time

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
            case 1: {
                now += in.ConsumeIntegralInRange<std::int64_t>(0, 60000);
                std::string name = deviceName(in);
                const MouseReport report{in.ConsumeBool() ? kWheelFlag : in.ConsumeIntegral<std::uint16_t>(),
                                         in.ConsumeIntegral<std::int16_t>(),
                                         in.ConsumeIntegral<std::int32_t>(),
                                         in.ConsumeIntegral<std::int32_t>()};
                // The tick count as the engine window reads it with every report, on a clock that steps by
                // 1 ms or more, and the report's message time: mostly its read's own, else after a wait in
                // the queue, up to a long stall.
                const std::uint32_t stepMs = in.ConsumeBool() ? 1u : 16u;
                const auto tickMs = static_cast<std::uint32_t>(now / 1000 / stepMs * stepMs) + tickBase;
                engine.observeMessageClock(tickMs, now - in.ConsumeIntegralInRange<std::int64_t>(0, 300),
                                           now);
                const std::uint32_t waitedMs = in.ConsumeBool() ? 0u : in.ConsumeIntegralInRange(0u, 400u);
                const ReportResult result =
                    engine.onMouseReport(name, report, now, MessageStamp{tickMs - waitedMs});
                require(result.time.readUs == now, "a report's read time changed");
                require(result.time.happenedUs <= now, "a report that happened after it was read");
                if (result.stale)
                    require(report.buttonFlags == kWheelFlag, "a stale report without the wheel");
                if (result.rearmQuietTimer) {
                    waitedSinceEvaluation = waitedSinceEvaluation || result.time.happenedUs < now;
                    require(report.buttonFlags == kWheelFlag,
                            "the quiet timer armed by a report without the wheel");
                    notchesSinceEvaluation += std::abs(report.wheelDelta / kUnitsPerNotch);
                    if (!firstWheelUs) firstWheelUs = now;
                    lastWheelUs = now;
                    quietTimerDue = now + kQuietTimeUs;
                }
                break;
            }
            case 2: {
                // The quiet timer expires once per arming, never before its time.
                if (!quietTimerDue) break;
                now = std::max(now, *quietTimerDue);
                quietTimerDue.reset();
                const bool enabled = engine.settings().enabled.load();
                const BurstEvaluation e = engine.onQuietTimer();
                if (e.run) {
                    require(enabled, "a run while hyper-scroll is off");
                    require(e.notches >= kMinimumBurst && notchesSinceEvaluation >= kMinimumBurst,
                            "a run from fewer than three notches");
                    require(e.elapsedUs > 0 && firstWheelUs &&
                                (*lastWheelUs > *firstWheelUs || waitedSinceEvaluation),
                            "a run from a burst of no duration");
                    require(e.run->velocity > 0.0, "a run launched without velocity");
                    require(e.run->velocity <= kMaxLaunchVelocity,
                            "a launch above the fastest wheel's burst");
                    const double speedFactor = engine.parameters().speedFactor();
                    runToItsEnd(in, *e.run, speedFactor);
                    // The worker's pacing, where the notches a tick delivers stay countable (an absurd burst
                    // or Speed value makes millions of them per tick).
                    if (e.run->velocity * speedFactor < 10000.0) {
                        FuzzedWorker worker(
                            in, e.run->startUs + in.ConsumeIntegralInRange<std::int64_t>(0, 100000),
                            speedFactor);
                        (void)runMomentum(*e.run, worker);
                    }
                }
                notchesSinceEvaluation = 0;
                firstWheelUs.reset();
                lastWheelUs.reset();
                waitedSinceEvaluation = false;
                break;
            }
            case 3:
                engine.applySettingsChange(settingsReads(in), in.ConsumeBool() ? engine.watcherCoefficients()
                                                                               : kFallbackCoefficients);
                break;
            case 4:
                engine.onKeyboardReport(in.ConsumeIntegral<std::uint16_t>(),
                                        in.ConsumeIntegral<std::uint16_t>());
                break;
            default:
                engine.applyLoadedSettings(settingsReads(in));
                break;
        }
    }
    return 0;
}
