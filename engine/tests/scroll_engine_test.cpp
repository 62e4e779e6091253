#include "engine/scroll_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "engine/momentum_run.h"

using namespace kiv::engine;

namespace {

std::string mouse() {
    return "\\\\?\\hid#vid_0b7c&pid_4e31&mi_00#7&2b4c1d&0&0000#{378de44c}";
}
std::string otherMouse() {
    return "\\\\?\\hid#vid_0b7c&pid_4e08&mi_00#7&2b4c1d&0&0000#{378de44c}";
}

ReportResult feed(ScrollEngine& engine, std::string name, MouseReport r, std::int64_t at) {
    return engine.onMouseReport(name, r, at);
}

TEST(ScrollEngine, UnsupportedDeviceChangesNothingAtAll) {
    ScrollEngine engine;
    EXPECT_FALSE(feed(engine, otherMouse(), {kWheelFlag, 120, 5, 5}, 1000).rearmQuietTimer);
    EXPECT_EQ(engine.detector().deviceCount(), 0u);
    EXPECT_EQ(engine.currentProfile(), nullptr);
    EXPECT_EQ(engine.parameters().load(), EngineParameters{}) << "the values before the first recompute";
    EXPECT_EQ(engine.watcherCoefficients().triggerStep, kFallbackCoefficients.triggerStep);
}

TEST(ScrollEngine, SupportedReportRecomputesParametersFromTheSettingsFirst) {
    ScrollEngine engine;
    engine.applyLoadedSettings({.threshold = 7, .speed = 7, .stop = 4, .enabled = 1});
    std::string name = mouse();
    EXPECT_FALSE(engine.onMouseReport(name, {0, 0, 3, 0}, 1000).rearmQuietTimer);
    EXPECT_EQ(name.find("VID_0B7C&PID_4E31"), 8u) << "the name is handed on upper-cased";
    EXPECT_EQ(engine.detector().currentDevice(), name);
    const EngineParameters p = engine.parameters().load();
    EXPECT_DOUBLE_EQ(p.trigger, 1.82);
    EXPECT_DOUBLE_EQ(p.speedFactor, 47.0);
    EXPECT_EQ(p.stopDistance, 214);
    ASSERT_NE(engine.currentProfile(), nullptr);
    EXPECT_EQ(engine.watcherCoefficients().stopStep, 71.0);
}

TEST(ScrollEngine, WhenAReportHappenedReachesTheBurst) {
    ScrollEngine engine;
    engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
    // A slow scroll that waited out a stall of 300 ms in the queue, read together.
    std::string name = mouse();
    for (auto [readUs, happenedUs] : std::array<std::pair<std::int64_t, std::int64_t>, 3>{
             {{300000, 0}, {300010, 80000}, {300020, 160000}}})
        EXPECT_TRUE(
            engine.onMouseReport(name, {kWheelFlag, 120, 0, 0}, ReportTime{readUs, happenedUs}).stale);
    EXPECT_FALSE(engine.onQuietTimer().run);
}

TEST(ScrollEngine, FlickThroughTheWholeRoad) {
    ScrollEngine engine;
    engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
    for (std::int64_t t : {1000, 16000, 31000})
        EXPECT_TRUE(feed(engine, mouse(), {kWheelFlag, 120, 0, 0}, t).rearmQuietTimer);
    const BurstEvaluation e = engine.onQuietTimer();
    ASSERT_TRUE(e.run);
    EXPECT_DOUBLE_EQ(e.run->velocity, 2.0943951023931953);
    const RunStopSignal stop = engine.detector().stopSignal(e.run->runId);
    EXPECT_FALSE(stop.requested());
    (void)feed(engine, mouse(), {0, 0, 213, -213}, 40000);
    EXPECT_FALSE(stop.requested());
    (void)feed(engine, mouse(), {0, 0, 1, 0}, 41000);
    EXPECT_TRUE(stop.requested()) << "Stop 4 stops at 214 counts";
}

TEST(ScrollEngine, EnabledIsOnOnlyForOne) {
    for (auto [value, on] : {std::pair{1u, true}, {0u, false}, {2u, false}, {0xFFFFFFFFu, false}}) {
        ScrollEngine engine;
        engine.applyLoadedSettings({.enabled = value});
        EXPECT_EQ(engine.settings().enabled.load(), on) << value;
        for (std::int64_t t : {1000, 11000, 21000}) (void)feed(engine, mouse(), {kWheelFlag, 120, 0, 0}, t);
        EXPECT_EQ(engine.onQuietTimer().run.has_value(), on) << value;
    }
}

// Starts a run with a fast flick of the supported mouse and returns its stop signal.
RunStopSignal flickIntoARun(ScrollEngine& engine) {
    for (std::int64_t t : {1000, 16000, 31000}) (void)feed(engine, mouse(), {kWheelFlag, 120, 0, 0}, t);
    const BurstEvaluation e = engine.onQuietTimer();
    EXPECT_TRUE(e.run);
    return engine.detector().stopSignal(e.run ? e.run->runId : 0);
}

TEST(ScrollEngine, SwitchingOffLeavesARunningRunGoing) {
    ScrollEngine engine;
    engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
    const RunStopSignal stop = flickIntoARun(engine);
    engine.applySettingsChange({.enabled = 0}, engine.watcherCoefficients());
    EXPECT_FALSE(engine.settings().enabled.load());
    EXPECT_FALSE(stop.requested());
    (void)feed(engine, mouse(), {0, 0, 100, 0}, 50000);
    EXPECT_FALSE(stop.requested()) << "motion below the stop distance";
}

// Each report is handled with parameters computed from the settings of its own moment, not with those of the
// report before it or whatever the settings watcher last computed.
TEST(ScrollEngine, StopChangeTakesEffectWithTheNextReport) {
    struct Case {
        const char* what;
        std::function<void(ScrollEngine&)> change;
        std::int32_t newStopDistance;
    };
    for (const auto& [what, change, newStopDistance] : std::array{
             // A pass that began its wait before the first supported report uses the fallback
             // coefficients: Stop 5 gives 3 counts there, 143 with the mouse's profile.
             Case{"a watcher pass with the fallback coefficients",
                  [](ScrollEngine& e) { e.applySettingsChange({.stop = 5}, kFallbackCoefficients); }, 143},
             Case{"a pass with the profile's coefficients",
                  [](ScrollEngine& e) { e.applySettingsChange({.stop = 5}, e.watcherCoefficients()); }, 143},
             Case{"a setting that no pass has computed yet",
                  [](ScrollEngine& e) { e.applyLoadedSettings({.stop = 5}); }, 143},
             Case{"a larger distance", [](ScrollEngine& e) { e.applyLoadedSettings({.stop = 3}); }, 285}}) {
        SCOPED_TRACE(what);
        ScrollEngine engine;
        engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
        const RunStopSignal stop = flickIntoARun(engine);
        change(engine);
        (void)feed(engine, mouse(), {0, 0, 0, newStopDistance - 1}, 40000);
        EXPECT_FALSE(stop.requested()) << "one count short of the new distance";
        EXPECT_EQ(engine.parameters().load().stopDistance, newStopDistance);
        (void)feed(engine, mouse(), {0, 0, 0, 1}, 41000);
        EXPECT_TRUE(stop.requested()) << "exactly the new distance";
    }
}

TEST(ScrollEngine, SettingsChangeRecomputesOnlyWhatWasRead) {
    ScrollEngine engine;
    // Before any supported report: the fallback coefficients.
    engine.applySettingsChange({.threshold = 0}, engine.watcherCoefficients());
    EXPECT_DOUBLE_EQ(engine.parameters().load().trigger, 0.8 + 0.03 * 7);
    EXPECT_DOUBLE_EQ(engine.parameters().load().speedFactor, 23.0) << "Speed was not read";
    EXPECT_EQ(engine.parameters().load().stopDistance, 285);

    // The first supported report replaces all three values with the profile's.
    (void)feed(engine, mouse(), {0, 0, 0, 0}, 1000);
    EXPECT_DOUBLE_EQ(engine.parameters().load().trigger, 2.8000000000000003);
    EXPECT_EQ(engine.parameters().load().stopDistance, 6604) << "Stop is still the start value 100";

    engine.applySettingsChange({.speed = 7, .stop = 4}, engine.watcherCoefficients());
    EXPECT_DOUBLE_EQ(engine.parameters().load().speedFactor, 47.0);
    EXPECT_EQ(engine.parameters().load().stopDistance, 214);
    EXPECT_EQ(engine.settings().threshold.load(), 0u);
    EXPECT_EQ(engine.settings().speed.load(), 7u);
}

TEST(ScrollEngine, LoadedSettingsComputeNoParameter) {
    ScrollEngine engine;
    engine.applyLoadedSettings({.threshold = 7, .speed = 0, .stop = 0});
    EXPECT_EQ(engine.parameters().load(), EngineParameters{});
    EXPECT_EQ(engine.settings().stop.load(), 0u);
    EXPECT_TRUE(engine.settings().enabled.load()) << "an absent Enabled leaves hyper-scroll on";
}

TEST(ScrollEngine, KeyboardReportsFromAnyKeyboardTrackCtrl) {
    ScrollEngine engine;
    engine.onKeyboardReport(0x1D, 0);
    EXPECT_EQ(engine.keyState().load(), kMkControl);
    engine.onKeyboardReport(0x1D, 1);
    EXPECT_EQ(engine.keyState().load(), 0u);
}

}  // namespace

namespace {

// Odd input of every kind, from a fixed seed: extreme deltas, motions and settings, supported and unsupported
// names, bursts of any length and speed. Nothing may overflow or wrap (the sanitized build checks), whatever
// the runs the engine starts; a run of an absurd burst may go on for minutes, so each is followed for a
// bounded number of ticks.
TEST(ScrollEngine, OddInputNeverBreaksTheRoad) {
    std::mt19937_64 random(20261217);
    auto pick = [&](auto... values) {
        const std::array all{values...};
        return all[random() % all.size()];
    };
    for (int round = 0; round < 200; ++round) {
        ScrollEngine engine;
        engine.applyLoadedSettings({.threshold = pick(0u, 7u, 8u, 100u, 0xFFFFFFFFu),
                                    .speed = pick(0u, 3u, 7u, 9u, 10u, 100u),
                                    .stop = pick(0u, 4u, 7u, 100u, 30246256u, 0xFFFFFFFFu),
                                    .enabled = pick(0u, 1u, 2u)});
        std::int64_t now = static_cast<std::int64_t>(random() % 3);
        for (int i = 0; i < 300; ++i) {
            now += pick(0, 1, 999, 5000, 19999, 20000, 60000);
            std::string name = pick(mouse(), otherMouse(), std::string(), std::string("VID_0B7C&PID_4E31"),
                                    std::string(300, 'x') + "vid_0b7c&pid_4e31#");
            const MouseReport report{
                pick(std::uint16_t{0}, kWheelFlag, std::uint16_t{0x0401}, std::uint16_t{0xFFFF}),
                pick(std::int16_t{0}, std::int16_t{60}, std::int16_t{120}, std::int16_t{-120},
                     std::int16_t{360}, std::int16_t{32767}, std::int16_t{-32768}),
                pick(0, 1, -1, 300, 65535, std::numeric_limits<std::int32_t>::max(),
                     std::numeric_limits<std::int32_t>::min()),
                pick(0, -7, std::numeric_limits<std::int32_t>::min())};
            (void)engine.onMouseReport(name, report, now);
            if (random() % 5 == 0) {
                const BurstEvaluation e = engine.onQuietTimer();
                if (!e.run) continue;
                MomentumRun run(*e.run, engine.parameters().speedFactor());
                std::optional<RunEnd> end = run.startCheck(false);
                std::int64_t at = e.run->startUs + kQuietTimeUs;
                for (int tick = 0; tick < 2000 && !end; ++tick, at += kTickPauseUs) {
                    const TickResult t = run.tick(at, engine.parameters().speedFactor());
                    ASSERT_GE(t.notches, 0);
                    ASSERT_GE(run.state().unitAccumulator, std::numeric_limits<std::int32_t>::min());
                    ASSERT_LT(run.state().unitAccumulator, kUnitsPerNotch);
                    end = run.checkAfterSleep(false);
                }
            }
        }
    }
}

// A flick on a machine as the engine meets it: the wheel's reports happen at their times, the system stamps
// each message with its tick count (which steps by 1 ms, or by the default timer tick of 15.625 ms), and the
// engine's thread reads them, at once or after it was held up. The engine reads the tick count with every
// message; the mouse moved a little before the flick, so the clock has readings. The run each case gives is
// compared with the run of the same flick read as it happened, both on an exact beat from their first tick.
class BusyMachine {
  public:
    struct Flick {
        std::vector<std::int64_t> happenedUs;  // the notches' times
        std::vector<std::int64_t> readUs;      // when the engine read each
        bool clumpedMessages = false;          // the system stamped them all as the last (a busy foreground)
    };
    struct Outcome {
        std::optional<std::int64_t> notches;  // none: no run
        bool untimed = false;
        double velocity = 0.0;
    };

    explicit BusyMachine(std::int64_t stepUs) : stepUs_(stepUs) {}

    Outcome play(const Flick& flick) {
        ScrollEngine engine;
        engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
        std::string name = mouse();
        // Motion before the flick, read as it came, one report every 8 ms.
        for (std::int64_t t = 500000; t < flick.happenedUs.front() - 20000; t += 8000) {
            read(engine, t);
            (void)engine.onMouseReport(name, {0, 0, 0, 0}, t, MessageStamp{tickAt(t)});
        }
        for (std::size_t i = 0; i < flick.happenedUs.size(); ++i) {
            const std::int64_t at = flick.readUs[i];
            read(engine, at);
            const std::uint32_t stamp =
                tickAt(flick.clumpedMessages ? flick.happenedUs.back() : flick.happenedUs[i]);
            (void)engine.onMouseReport(name, {kWheelFlag, 120, 0, 0}, at, MessageStamp{stamp});
        }
        // The quiet timer expires 20 ms after the last read, the run's first tick 3 ms later.
        return evaluate(engine, flick.readUs.back() + kQuietTimeUs + 3000);
    }

    // The same flick with every report read as it happened.
    static Outcome model(const Flick& flick) {
        ScrollEngine engine;
        engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
        std::string name = mouse();
        for (std::int64_t t : flick.happenedUs) (void)engine.onMouseReport(name, {kWheelFlag, 120, 0, 0}, t);
        return evaluate(engine, flick.happenedUs.back() + kQuietTimeUs + 3000);
    }

  private:
    // The tick count the system shows at engine time t: its timer stepped at multiples of the step since a
    // start 1234.5 ms before the engine's.
    std::uint32_t tickAt(std::int64_t t) const {
        const std::int64_t since = t + 1234500;
        return static_cast<std::uint32_t>(since / stepUs_ * stepUs_ / 1000);
    }
    void read(ScrollEngine& engine, std::int64_t at) const {
        engine.observeMessageClock(tickAt(at - 5), at - 10, at);
    }

    static Outcome evaluate(ScrollEngine& engine, std::int64_t firstTickUs) {
        const BurstEvaluation e = engine.onQuietTimer();
        Outcome o{std::nullopt, e.untimed, e.run ? e.run->velocity : 0.0};
        if (!e.run) return o;
        struct Beat final : RunContext {
            std::int64_t now;
            explicit Beat(std::int64_t first) : now(first) {}
            std::int64_t nowMicros() override { return now; }
            double speedFactor() override { return 23.0; }
            bool stopRequested() override { return false; }
            void deliverNotch(WheelDirection) override {}
            void sleepMicros(std::int64_t pauseUs) override { now += pauseUs; }
        } beat(firstTickUs);
        o.notches = runMomentum(*e.run, beat).notches;
        return o;
    }

    std::int64_t stepUs_;
};

// Ordinary flicks keep the model's run within 15%, however the system spaced their reads; a flick read
// together after a hold-up of any length launches no run, or no more than its true timing gives (+10%).
TEST(BusyMachine, AFlickScrollsItsOwnRunWhateverTheReadsDid) {
    constexpr std::int64_t kAt = 1000000;
    const auto together = [](std::vector<std::int64_t> happened, std::int64_t releasedUs) {
        BusyMachine::Flick f{happened, {}};
        for (std::size_t i = 0; i < happened.size(); ++i)
            f.readUs.push_back(std::max(happened[i], releasedUs) + 30 * static_cast<std::int64_t>(i + 1));
        return f;
    };
    enum Expect { Model, NoLargerOrNone, None };
    struct Case {
        const char* what;
        BusyMachine::Flick flick;
        Expect onFineClock;
        Expect onCoarseClock;
    };
    const std::vector<std::int64_t> flick125{kAt, kAt + 8000, kAt + 16000};
    const std::vector<std::int64_t> flick1000{kAt, kAt + 5000, kAt + 11000};
    std::vector<Case> cases{
        {"125 Hz, read at once", together(flick125, 0), Model, Model},
        {"1000 Hz, read at once", together(flick1000, 0), Model, Model},
        {"125 Hz, reads 12.4, then 17.7, then 0.1 ms apart",
         {flick125, {kAt + 12400, kAt + 30100, kAt + 30200}},
         Model,
         NoLargerOrNone},
        {"125 Hz, reads 24.6 ms late, then 0.1 ms apart",
         {flick125, {kAt + 24600, kAt + 24700, kAt + 24800}},
         Model,
         NoLargerOrNone},
        {"1000 Hz, reads 3 ms late each", {flick1000, {kAt + 3000, kAt + 8000, kAt + 14000}}, Model, Model},
        {"125 Hz, every message stamped as the last by a busy foreground, read together",
         {flick125, {kAt + 16100, kAt + 16110, kAt + 16120}, true},
         None,
         None},
    };
    for (std::int64_t holdMs : {1, 5, 12, 30})
        cases.push_back({"", together(flick125, kAt + 16000 + holdMs * 1000), Model, NoLargerOrNone});
    cases.push_back({"", together(flick125, kAt + 16000 + 300000), None, None});
    for (std::int64_t stepUs : {1000, 15625}) {
        BusyMachine machine(stepUs);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << (*c.what ? c.what : "125 Hz, read together after a hold-up") << ", reads at +"
                         << (c.flick.readUs.back() - kAt) << " us, clock step " << stepUs);
            // The reads must be in order for a case to be a machine's.
            for (std::size_t i = 1; i < c.flick.readUs.size(); ++i)
                ASSERT_GT(c.flick.readUs[i], c.flick.readUs[i - 1]);
            const BusyMachine::Outcome want = BusyMachine::model(c.flick);
            ASSERT_TRUE(want.notches);
            const BusyMachine::Outcome got = machine.play(c.flick);
            const double model = static_cast<double>(*want.notches);
            switch (stepUs == 1000 ? c.onFineClock : c.onCoarseClock) {
                case Model:
                    if (!got.notches) {
                        ADD_FAILURE() << "dropped";
                        break;
                    }
                    EXPECT_NEAR(static_cast<double>(*got.notches), model, 0.15 * model)
                        << "launch " << got.velocity << " for " << want.velocity;
                    break;
                case NoLargerOrNone:
                    if (got.notches)
                        EXPECT_LE(static_cast<double>(*got.notches), 1.10 * model)
                            << "launch " << got.velocity << " for " << want.velocity;
                    else
                        EXPECT_TRUE(got.untimed) << "a run of a timed burst was lost";
                    break;
                case None:
                    EXPECT_FALSE(got.notches) << "launch " << got.velocity;
                    break;
            }
        }
    }
}

}  // namespace
