#include "engine/momentum_run.h"

#include <gtest/gtest.h>

#include "engine/burst_detector.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

using namespace kiv::engine;

namespace kiv::engine {
void PrintTo(RunEnd end, std::ostream* out) {
    constexpr const char* kNames[] = {"Decayed", "Zero", "Stopped", "StoppedAtStart"};
    *out << kNames[static_cast<int>(end)];
}
}  // namespace kiv::engine

namespace {

constexpr double kFlickVelocity = 2.0943951023931953;  // three notches in 30 ms, launched at 0.8 of the rate

// A worker's world on a virtual clock: every pause takes exactly what was asked, and ticks cost no time.
class VirtualRun : public RunContext {
  public:
    std::int64_t now = 0;
    double speed = 23.0;
    bool stop = false;
    std::vector<WheelDirection> delivered;
    int sleeps = 0;
    std::function<void(VirtualRun&)> onDeliver;  // the UI thread's doings while the worker delivers

    std::int64_t nowMicros() override { return now; }
    double speedFactor() override { return speed; }
    bool stopRequested() override { return stop; }
    void deliverNotch(WheelDirection d) override {
        delivered.push_back(d);
        if (onDeliver) onDeliver(*this);
    }
    void sleepMicros(std::int64_t pauseUs) override {
        now += pauseUs;
        ++sleeps;
    }
};

constexpr double speedFactorOfSpeed100 = 605.0;

RunRequest request(double velocity, WheelDirection d = WheelDirection::Up, std::int64_t startUs = 1000000) {
    return {d, startUs, velocity, 1};
}

TEST(MomentumRun, ConstantsOfTheModelledWheel) {
    EXPECT_DOUBLE_EQ(kUnitsPerRadian, 458.36623610465864);
    EXPECT_DOUBLE_EQ(kRadiansPerNotch, 0.2617993877991494);
}

TEST(MomentumRun, MinimumVelocityFallsInSevenStepsWithTheSpeed) {
    const std::array<double, 8> expected{0.35, 0.3143, 0.2786, 0.2429, 0.2071, 0.1714, 0.1357, 0.1};
    for (int speed = 0; speed < 8; ++speed)
        EXPECT_NEAR(minVelocityFor(speed * 6.0 + 5.0), expected[speed], 5e-5) << speed;
    EXPECT_DOUBLE_EQ(minVelocityFor(47.0), 0.1);
    EXPECT_DOUBLE_EQ(minVelocityFor(5.99), 0.35) << "the index takes the integer part";
    EXPECT_TRUE(std::isfinite(minVelocityFor(25769803775.0))) << "Speed 4294967295";
}

TEST(MomentumRun, WorkedFirstTick) {
    MomentumRun run(request(kFlickVelocity), 23.0);
    ASSERT_FALSE(run.startCheck(false));
    const TickResult t = run.tick(1000000 + 24000, 23.0);
    EXPECT_EQ(t.elapsedUs, 24000);
    EXPECT_DOUBLE_EQ(t.distance, 0.050265482457436686);
    EXPECT_EQ(t.units, 529);
    EXPECT_EQ(t.notches, 4);
    EXPECT_EQ(run.state().unitAccumulator, 49);
    EXPECT_EQ(run.state().velocity, 1.9023951023931953);
    EXPECT_EQ(run.state().lastUs, 1024000);
}

TEST(MomentumRun, CompleteRunsLastAsLongAsTheirSpeedAllows) {
    struct Case {
        double velocity;
        double speedFactor;
        std::int64_t notches;
        double seconds;  // from the burst's last report to the check that ends the run
    };
    // A first tick 25 ms after the burst, then ticks of exactly 8 ms.
    for (auto [velocity, speedFactor, notches, seconds] : std::array{
             Case{kFlickVelocity, 23.0, 44, 0.897}, Case{4.0, 47.0, 228, 1.315}, Case{4.0, 5.0, 21, 0.75}}) {
        VirtualRun world;
        world.speed = speedFactor;
        world.now = 1000000 + 25000;
        const RunOutcome outcome = runMomentum(request(velocity), world);
        EXPECT_EQ(outcome.end, RunEnd::Decayed);
        EXPECT_EQ(outcome.notches, notches) << velocity << " at " << speedFactor;
        EXPECT_EQ(static_cast<std::int64_t>(world.delivered.size()), notches);
        EXPECT_NEAR(static_cast<double>(world.now - 1000000) / 1e6, seconds, 0.01)
            << velocity << " at " << speedFactor;
    }
    VirtualRun flick;
    flick.now = 1000000 + 25000;
    EXPECT_EQ(runMomentum(request(kFlickVelocity), flick).ticks, 110);
}

TEST(MomentumRun, DecayIsProportionalOnlyInsideTheOpenBand) {
    struct Case {
        double velocity;
        double after;  // after one 8 ms tick
    };
    for (auto [velocity, after] :
         std::array{Case{0.4, 0.3968}, Case{0.5, 0.5 - 0.008 * 8.0}, Case{0.2, 0.2 - 0.008 * 8.0},
                    Case{0.21, 0.21 - 0.008 * 0.21}, Case{2.0, 2.0 - 0.008 * 8.0}}) {
        MomentumRun run(request(velocity), 5.0);
        (void)run.tick(1000000 + 8000, 5.0);
        EXPECT_NEAR(run.state().velocity, after, 1e-15) << velocity;
    }
}

// The speed factor that makes a tick of elapsedUs at velocity produce exactly units wheel units.
double factorForUnits(double velocity, std::int64_t elapsedUs, int units) {
    return (units + 0.5) / (kUnitsPerRadian * (static_cast<double>(elapsedUs) * velocity / 1e6));
}

TEST(MomentumRun, AccumulatorDeliversWholeNotchesAndKeepsTheRest) {
    struct Case {
        std::vector<int> units;
        std::int32_t lastNotches;
        std::int32_t left;
    };
    for (const auto& [units, lastNotches, left] : std::array{
             Case{{119, 1}, 1, 0}, Case{{500}, 4, 20}, Case{{60, 59}, 0, 119}, Case{{119, 241}, 3, 0}}) {
        MomentumRun run(request(2.0), 23.0);
        std::int64_t now = 1000000;
        TickResult last;
        for (int u : units) {
            now += kTickPauseUs;
            last = run.tick(now, factorForUnits(run.state().velocity, kTickPauseUs, u));
            ASSERT_EQ(last.units, u);
        }
        EXPECT_EQ(last.notches, lastNotches) << units.back();
        EXPECT_EQ(run.state().unitAccumulator, left) << units.back();
    }
}

TEST(MomentumRun, StopRequestedBeforeTheFirstTickDeliversNothing) {
    VirtualRun world;
    world.stop = true;
    const RunOutcome outcome = runMomentum(request(kFlickVelocity), world);
    EXPECT_EQ(outcome.end, RunEnd::StoppedAtStart);
    EXPECT_EQ(outcome.ticks, 0);
    EXPECT_TRUE(world.delivered.empty());
    EXPECT_EQ(world.sleeps, 0);
}

TEST(MomentumRun, StopDuringATickLetsItsDeliveriesAndSleepHappenFirst) {
    VirtualRun world;
    world.now = 1000000 + 25000;
    // The first tick delivers 4 notches, the second 1; the wheel is touched during the second tick's
    // delivery.
    world.onDeliver = [](VirtualRun& w) { w.stop = w.delivered.size() == 5; };
    const RunOutcome outcome = runMomentum(request(kFlickVelocity), world);
    EXPECT_EQ(outcome.end, RunEnd::Stopped);
    EXPECT_EQ(outcome.ticks, 2);
    EXPECT_EQ(world.delivered.size(), 5u);
    EXPECT_EQ(world.sleeps, 2) << "the tick's sleep still happens";
}

TEST(MomentumRun, SpeedChangeTakesEffectFromTheNextTickButTheMinimumStays) {
    MomentumRun run(request(kFlickVelocity), 23.0);
    const double minimum = run.state().minVelocity;
    const TickResult atSpeed3 = run.tick(1000000 + 8000, 23.0);
    const TickResult atSpeed7 = run.tick(1000000 + 16000, 47.0);
    EXPECT_GT(atSpeed7.units, atSpeed3.units * 2 - 20) << "units per tick rise with the speed factor";
    EXPECT_EQ(run.state().minVelocity, minimum);
}

TEST(MomentumRun, LaunchAtOrBelowTheMinimumDeliversNothing) {
    const double minimum = minVelocityFor(23.0);
    for (double velocity : {minimum, minimum - 1e-9, 0.1, 0.0, -1.0}) {
        VirtualRun world;
        const RunOutcome outcome = runMomentum(request(velocity), world);
        EXPECT_EQ(outcome.end, RunEnd::Decayed) << velocity;
        EXPECT_EQ(outcome.ticks, 0);
        EXPECT_TRUE(world.delivered.empty());
    }
}

TEST(MomentumRun, TickOfZeroUnitsEndsTheRunAtTheNextCheck) {
    MomentumRun run(request(kFlickVelocity), 23.0);
    const TickResult t = run.tick(1000000, 23.0);  // no time has passed
    EXPECT_EQ(t.units, 0);
    EXPECT_EQ(run.checkAfterSleep(false), RunEnd::Zero);
    EXPECT_EQ(run.checkAfterSleep(true), RunEnd::Stopped) << "a stop request is checked first";
}

TEST(MomentumRun, DownRunDeliversDownNotches) {
    VirtualRun world;
    world.now = 1000000 + 25000;
    const RunOutcome outcome = runMomentum(request(kFlickVelocity, WheelDirection::Down), world);
    EXPECT_EQ(outcome.notches, 44);
    for (auto d : world.delivered) EXPECT_EQ(d, WheelDirection::Down);
}

TEST(MomentumRun, MinimumBelowZeroEndsTheRunWhenTheVelocityReachesZero) {
    // Speed 100: the minimum velocity is far below zero.
    VirtualRun endless;
    endless.speed = speedFactorOfSpeed100;
    endless.now = 1000000 + 25000;
    const RunOutcome outcome = runMomentum(request(kFlickVelocity), endless);
    EXPECT_EQ(outcome.end, RunEnd::Decayed);
    EXPECT_LT(minVelocityFor(speedFactorOfSpeed100), -3.0);
    // The same notches as a run that went on ticking below zero would deliver: none after zero.
    MomentumRun on(request(kFlickVelocity), speedFactorOfSpeed100);
    std::int64_t notches = 0;
    std::int64_t now = 1000000 + 25000;
    for (int i = 0; i < 200; ++i, now += kTickPauseUs) notches += on.tick(now, speedFactorOfSpeed100).notches;
    EXPECT_LT(on.state().velocity, -1.0);
    EXPECT_EQ(outcome.notches, notches);
    EXPECT_LT(outcome.ticks, 200);
}

TEST(MomentumRun, HugeSettingsAndStallsStayInRange) {
    struct Case {
        double speedFactor;
        std::int64_t firstTickUs;
    };
    // Speed 4294967295, a worker stalled for a day, and a minimum below zero (Speed 100).
    for (auto [speedFactor, firstTickUs] :
         std::array{Case{25769803775.0, 8000}, Case{23.0, 86400000000LL}, Case{605.0, 8000},
                    Case{25769803775.0, 86400000000LL}}) {
        MomentumRun run(request(4.0), speedFactor);
        TickResult t = run.tick(1000000 + firstTickUs, speedFactor);
        EXPECT_GE(t.notches, 0);
        EXPECT_GE(run.state().unitAccumulator, 0);
        EXPECT_LT(run.state().unitAccumulator, 120);
        // Keep ticking a bounded number of times: nothing may wrap around.
        for (int i = 0; i < 2000 && !run.checkAfterSleep(false); ++i)
            t = run.tick(run.state().lastUs + kTickPauseUs, speedFactor);
        EXPECT_LE(run.state().unitAccumulator, 119);
    }
}

}  // namespace

namespace {

// The system's timing as a run's worker meets it: a timer that only wakes on its own beat, a wake-up that
// comes late, a sleep that comes back early, deliveries that take time.
struct Timing {
    const char* what;
    std::int64_t timerUs = 1;      // a sleep ends on the next multiple of this
    std::int64_t lateUs = 0;       // one wake-up comes this much late...
    std::int64_t lateAfterUs = 0;  // ...the first one this long after the run's first tick
    std::int64_t deliveryUs = 0;   // each notch's post takes this long
    bool comesBackEarly = false;   // a sleep ends after half of what was asked
    bool longTicks = false;        // ticks of more than the pause throughout
};

class TimedRun : public RunContext {
  public:
    TimedRun(const Timing& timing, std::int64_t firstTickUs, double speed)
        : timing_(timing), now_(firstTickUs), firstTickUs_(firstTickUs), speed_(speed) {}

    std::int64_t nowMicros() override { return now_; }
    double speedFactor() override { return speed_; }
    bool stopRequested() override { return false; }
    void deliverNotch(WheelDirection) override { now_ += timing_.deliveryUs; }
    void sleepMicros(std::int64_t pauseUs) override {
        std::int64_t wake =
            now_ + (timing_.comesBackEarly ? std::max<std::int64_t>(pauseUs / 2, 1) : pauseUs);
        wake = (wake + timing_.timerUs - 1) / timing_.timerUs * timing_.timerUs;
        if (timing_.lateUs && !lateDone_ && now_ - firstTickUs_ >= timing_.lateAfterUs) {
            wake += timing_.lateUs;
            lateDone_ = true;
        }
        now_ = wake;
    }
    void tickDone(std::int64_t tickStartUs, std::int32_t) override { ticks.push_back(tickStartUs); }

    std::vector<std::int64_t> ticks;

  private:
    Timing timing_;
    std::int64_t now_;
    std::int64_t firstTickUs_;
    double speed_;
    bool lateDone_ = false;
};

// Whatever the timer and however late a wake-up, a run ends because its velocity decayed, never because a
// tick came too soon to have any units, and its ticks never follow closer than the minimum gap. It delivers
// what the same run delivers on an exact 8 ms beat, give or take one notch, and ends when that run ends.
// Where every tick is longer than the pause, only the Part's example flick is held to that: the model's
// velocity drops by 8 per second until it crosses 0.5 and far more slowly after, so how far past 0.5 a long
// tick lands moves the rest of the run by a few notches.
TEST(RunPacing, RealTimersKeepTheRunsCourseTimeBased) {
    const std::array timings{
        Timing{.what = "a timer of 15.6 ms", .timerUs = 15625, .longTicks = true},
        Timing{.what = "one wake-up 20 ms late at 0.5 s",
               .timerUs = 1000,
               .lateUs = 20000,
               .lateAfterUs = 500000},
        Timing{.what = "a wake-up 20 ms late after the first tick", .lateUs = 20000},
        Timing{.what = "one wake-up 7.9 ms late at 0.7 s, just before the next point",
               .lateUs = 7900,
               .lateAfterUs = 700000},
        Timing{.what = "deliveries of 2 ms a notch", .deliveryUs = 2000, .longTicks = true},
        Timing{.what = "sleeps that come back after half the pause", .comesBackEarly = true},
        Timing{.what = "all of it on a 15.6 ms timer",
               .timerUs = 15625,
               .lateUs = 20000,
               .lateAfterUs = 300000,
               .deliveryUs = 1500,
               .longTicks = true},
    };
    struct Launch {
        double velocity;
        std::uint32_t speed;
        bool partsExample;
    };
    for (const Timing& timing : timings) {
        for (auto [velocity, speed, partsExample] :
             std::array{Launch{kFlickVelocity, 3, true}, Launch{kFlickVelocity, 0, false},
                        Launch{kFlickVelocity, 7, false}, Launch{4.0, 7, false}, Launch{4.0, 0, false},
                        Launch{0.45, 7, false}}) {
            const double speedFactor = speed * 6.0 + 5.0;
            const std::int64_t firstTickUs = 1000000 + 25000;
            VirtualRun exact;
            exact.speed = speedFactor;
            exact.now = firstTickUs;
            const RunOutcome want = runMomentum(request(velocity), exact);
            const std::int64_t wantLastTickUs = exact.now - kTickPauseUs;

            TimedRun world(timing, firstTickUs, speedFactor);
            const RunOutcome got = runMomentum(request(velocity), world);
            SCOPED_TRACE(::testing::Message()
                         << timing.what << ", launch " << velocity << " at Speed " << speed);
            EXPECT_EQ(got.end, RunEnd::Decayed) << "never the zero-units end while the velocity is high";
            ASSERT_FALSE(world.ticks.empty());
            for (std::size_t i = 1; i < world.ticks.size(); ++i)
                EXPECT_GE(world.ticks[i] - world.ticks[i - 1], kMinTickGapUs) << "tick " << i;
            if (timing.longTicks && !partsExample) continue;
            EXPECT_NEAR(static_cast<double>(got.notches), static_cast<double>(want.notches), 1.0);
            EXPECT_NEAR(static_cast<double>(world.ticks.back()), static_cast<double>(wantLastTickUs),
                        0.1 * static_cast<double>(wantLastTickUs - firstTickUs))
                << "the run lasts as long as on the exact beat";
        }
    }
}

// However a run was asked for (the rate of reports read microseconds apart, or any number at all), it starts
// at most at the launch velocity of the fastest burst a real wheel makes, so on the same timer it ticks and
// delivers exactly as a run launched there, and lasts no longer: at Speed 7, the longest run, 4.7 s from the
// burst's last report and 11140 notches on an exact beat.
TEST(RunPacing, NoRunOutlastsOneLaunchedAtTheFastestWheelsBurst) {
    const std::array timings{
        Timing{.what = "an exact beat"},
        Timing{.what = "a timer of 15.6 ms", .timerUs = 15625},
        Timing{.what = "a wake-up 300 ms late at 1 s",
               .timerUs = 1000,
               .lateUs = 300000,
               .lateAfterUs = 1000000},
    };
    constexpr double kSpeed7 = 47.0;
    const std::int64_t startUs = 1000000, firstTickUs = startUs + 20000;
    for (const Timing& timing : timings) {
        SCOPED_TRACE(timing.what);
        TimedRun atBound(timing, firstTickUs, kSpeed7);
        const RunOutcome bound = runMomentum(request(31.415926535897928), atBound);
        EXPECT_EQ(bound.end, RunEnd::Decayed);
        EXPECT_LE(atBound.ticks.back() - startUs, 4750000 + timing.lateUs);
        if (timing.timerUs == 1 && !timing.lateUs) {
            EXPECT_EQ(bound.notches, 11140);
            EXPECT_EQ(atBound.ticks.back() - startUs, 4740000);
        }
        // Three reports read 20 us apart launch at 0.8 x 3927; the rest is any velocity at all.
        for (double asked : {3141.5926535897929, 1e300, std::numeric_limits<double>::infinity()}) {
            TimedRun world(timing, firstTickUs, kSpeed7);
            MomentumRun run(request(asked), kSpeed7);
            EXPECT_DOUBLE_EQ(run.state().velocity, kMaxLaunchVelocity) << asked;
            const RunOutcome got = runMomentum(request(asked), world);
            EXPECT_EQ(got.notches, bound.notches) << asked;
            EXPECT_EQ(world.ticks, atBound.ticks) << asked;
        }
    }
}

// The travel left from a velocity down to the run's minimum, in closed form: 8 per second down to 0.5, in
// proportion to itself down to 0.2, 8 per second again below.
TEST(MomentumRun, RemainingTravelAlongTheModelsDecay) {
    struct Case {
        double velocity;
        double minVelocity;
        double travel;
    };
    for (auto [velocity, minVelocity, travel] : std::array{
             Case{4.0, 0.1, (16.0 - 0.25) / 16 + 0.3 + (0.04 - 0.01) / 16},  // through all three
             Case{4.0, 0.35, (16.0 - 0.25) / 16 + 0.15},                     // ends in the band
             Case{0.45, 0.35, 0.1},                                          // inside the band only
             Case{0.15, 0.1, (0.0225 - 0.01) / 16},                          // below the band only
             Case{0.5, 0.1, 0.3 + (0.04 - 0.01) / 16},                       // 0.5 itself is the band's edge
             Case{1.0, -3.0, (1.0 - 0.25) / 16 + 0.3 + 0.04 / 16},  // a minimum below zero: down to zero
             Case{0.3, 0.3, 0.0}, Case{0.2, 0.35, 0.0}}) {
        EXPECT_NEAR(remainingTravel(velocity, minVelocity), travel, 1e-12)
            << velocity << " to " << minVelocity;
    }
}

// A tick that comes late (the quiet timer fired late, the system did not run the worker) travels no farther
// than the run has left to go and ends the run there, so however late it comes, a run delivers no more than
// its course in closed form, which is within a few notches of its course on the beat (the ticks on the beat
// before a stall may have run ahead of the closed form by a fraction of a notch). From 4.0 down to Speed
// 3's minimum of 0.2429 that is (16 - 0.25) / 16 + (0.5 - 0.2429) = 1.2415 units of distance: 13088 wheel
// units, 109 notches.
TEST(MomentumRun, ALateTickDeliversNoMoreThanTheRestOfTheRun) {
    VirtualRun late;
    late.now = 1000000 + 2000000;  // the first tick two seconds after the burst
    const RunOutcome outcome = runMomentum(request(4.0), late);
    EXPECT_EQ(outcome.ticks, 1);
    EXPECT_EQ(outcome.end, RunEnd::Decayed);
    EXPECT_EQ(outcome.notches, 109);

    struct Case {
        const char* what;
        double velocity;
        double speedFactor;
        std::int64_t firstTickUs;      // after the burst's last report
        std::int64_t lateUs = 0;       // one wake-up this much late...
        std::int64_t lateAfterUs = 0;  // ...this long after the first tick
    };
    for (const Case& c : {
             Case{"the first tick 2 s late", 3.926990816987241, 23.0, 2000000},
             Case{"the first tick 3.9 s late at the launch bound", kMaxLaunchVelocity, 23.0, 3900000},
             Case{"the first tick 160 ms late: not yet the whole run", 3.926990816987241, 23.0, 160000},
             Case{"a worker held 300 ms after 0.2 s", 3.926990816987241, 23.0, 25000, 300000, 200000},
             Case{"a worker held 2 s after 0.3 s at Speed 7", 4.0, 47.0, 25000, 2000000, 300000},
             Case{"a worker held 20 ms near the end", 4.0, 47.0, 25000, 20000, 1200000},
         }) {
        SCOPED_TRACE(c.what);
        VirtualRun beat;
        beat.speed = c.speedFactor;
        beat.now = 1000000 + 25000;
        const RunOutcome onTheBeat = runMomentum(request(c.velocity), beat);
        const double wholeCourse = remainingTravel(c.velocity, minVelocityFor(c.speedFactor)) *
                                   kUnitsPerRadian * c.speedFactor / kUnitsPerNotch;

        TimedRun world(Timing{.what = c.what, .lateUs = c.lateUs, .lateAfterUs = c.lateAfterUs},
                       1000000 + c.firstTickUs, c.speedFactor);
        const RunOutcome got = runMomentum(request(c.velocity), world);
        EXPECT_EQ(got.end, RunEnd::Decayed);
        EXPECT_LE(static_cast<double>(got.notches), 1.01 * wholeCourse);
        EXPECT_LE(static_cast<double>(got.notches), 1.06 * static_cast<double>(onTheBeat.notches));
        EXPECT_GE(static_cast<double>(got.notches), 0.9 * static_cast<double>(onTheBeat.notches))
            << "a late tick delivers what was due, no less";
    }
}

}  // namespace
