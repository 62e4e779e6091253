// Real input on the whole road: X pointer events that Wine turns into raw input from its virtual mouse, read
// by the engine window's own WM_INPUT handling (GetRawInputData, the record's size checks, the device's
// name), matched against the profile the replay driver adds for that mouse, and delivered as notches to a
// window of another process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/momentum_run.h"
#include "engine/scroll_delivery.h"
#include "engine/scroll_engine.h"
#include "replay_fixture.h"
#include "win/testing/x_input.h"

using namespace kiv::engine;
using namespace kiv::engine::replay;
using namespace kiv::engine::testing;
using kiv::win::testing::focusForXInput;
using kiv::win::testing::xdotool;

namespace {

constexpr std::string_view kWineMouseName = "\\\\?\\HID#VID_845E&PID_0001#";
// xdotool's wheel-down button, three times 10 ms apart: a flick of three notches in 20 ms.
constexpr char kFlickDown[] = "click --repeat 3 --delay 10 5";
// Three times 80 ms apart: a slow scroll, three bursts of one notch.
constexpr char kSlowScrollDown[] = "click --repeat 3 --delay 80 5";

// X times the clicks, and a loaded machine may hold up their way through Wine: a flick whose turns were read
// 20 ms apart or more, or waited long enough to count as stale, is no flick.
bool readAsOneBurst(const std::vector<ReplayLog::Report>& wheel) {
    bool oneBurst = wheel.size() == 3;
    for (std::size_t i = 0; i < wheel.size(); ++i) {
        oneBurst = oneBurst && wheel[i].timeKnown && wheel[i].atUs - wheel[i].happenedUs <= kStaleWaitUs;
        if (i > 0) oneBurst = oneBurst && wheel[i].atUs - wheel[i - 1].atUs < kQuietTimeUs;
    }
    return oneBurst;
}

class RealInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Threshold 7: a flick of three notches within 40 ms starts a run; Speed 7: long runs; Stop 6: 72
        // counts.
        ASSERT_TRUE(setting_.start(1, 7, 7, 6));
        ASSERT_TRUE(focusForXInput(setting_.targetWindow()));
    }
    void TearDown() override { EXPECT_EQ(setting_.end(), DWORD{0}); }

    const ReplayLog& log() const { return setting_.log(); }
    std::vector<ReplayLog::Report> reports(std::uint16_t buttonFlags) const {
        std::vector<ReplayLog::Report> found;
        for (std::uint32_t i = 0; i < std::min(log().reports.load(), ReplayLog::kMaxReports); ++i)
            if (log().report[i].buttonFlags == buttonFlags) found.push_back(log().report[i]);
        return found;
    }

    struct Flick {
        std::vector<ReplayLog::Report> wheel;  // its three reports
        const ReplayLog::Run* run = nullptr;   // the run it started
        bool onTheBeat = false;                // every tick of the run within 1 ms of the beat
    };
    // Flicks the wheel down until a flick arrives as one burst and its run keeps its beat, three times at
    // most: a flick held up on its way through Wine shows nothing of the road, and a run whose worker the
    // loaded machine stalled makes one large tick that leaves the course of the model on the beat. The last
    // flick that arrived as one burst; no run where none did.
    Flick flickDown() {
        Flick last;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const std::size_t before = reports(kWheelFlag).size();
            EXPECT_TRUE(xdotool(kFlickDown));
            if (!waitUntil([&] { return reports(kWheelFlag).size() >= before + 3; })) {
                ADD_FAILURE() << "the flick did not arrive as raw input";
                return last;
            }
            const auto all = reports(kWheelFlag);
            std::vector<ReplayLog::Report> wheel(all.begin() + static_cast<std::ptrdiff_t>(before),
                                                 all.end());
            if (!readAsOneBurst(wheel)) continue;
            if (!waitUntil([&] {
                    const std::uint32_t n = log().evaluations.load();
                    return n > 0 && log().evaluation[n - 1].atUs > wheel.back().atUs;
                })) {
                ADD_FAILURE() << "the flick was not evaluated";
                return last;
            }
            const std::uint32_t runId = log().evaluation[log().evaluations.load() - 1].runId;
            if (runId == 0) {
                ADD_FAILURE() << "the flick started no run";
                return last;
            }
            last = {wheel, setting_.finishedRun(runId), false};
            if (!last.run) return last;
            const std::vector<ReplayLog::Tick> ticks = setting_.ticksOf(runId);
            last.onTheBeat = true;
            for (std::size_t i = 1; i < ticks.size(); ++i)
                last.onTheBeat =
                    last.onTheBeat && std::llabs(ticks[i].atUs - ticks[i - 1].atUs - kTickPauseUs) <= 1000;
            if (last.onTheBeat) return last;
        }
        return last;
    }
    // The notches of the runs up to the one of runId, which have all reached the target.
    std::int64_t notchesOfRunsUpTo(std::uint32_t runId) const {
        std::int64_t notches = 0;
        for (std::uint32_t i = 0; i < runId && i < ReplayLog::kMaxRuns; ++i) notches += log().run[i].notches;
        return notches;
    }

    ReplaySetting setting_;
};

TEST_F(RealInputTest, WheelFlickTakesTheWholeRoadToTheTarget) {
    const Flick flick = flickDown();
    const ReplayLog::Run* run = flick.run;
    ASSERT_NE(run, nullptr) << "no flick arrived as one burst";
    const std::vector<ReplayLog::Report>& wheel = flick.wheel;
    const std::uint32_t realTurns = static_cast<std::uint32_t>(reports(kWheelFlag).size());

    for (const auto& report : wheel) {
        EXPECT_EQ(report.wheelDelta, -120);
        EXPECT_EQ(std::string_view(report.name).substr(0, kWineMouseName.size()), kWineMouseName);
        EXPECT_EQ(report.nameLength, std::string_view(report.name).size()) << "the whole name was read";
    }
    const auto& evaluation = log().evaluation[log().evaluations.load() - 1];
    EXPECT_EQ(evaluation.notches, 3);
    EXPECT_EQ(evaluation.runId, run->runId);
    EXPECT_EQ(run->direction, static_cast<std::int32_t>(WheelDirection::Down));
    EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Decayed));

    // The core on the same reports: the same launch, and at the real run's tick times the same notches.
    const DeviceProfile wineMouse = wineMouseProfile();
    ScrollEngine core(&wineMouse);
    core.applyLoadedSettings({.threshold = 7, .speed = 7, .stop = 6, .enabled = 1});
    for (const auto& report : wheel) {
        std::string name(report.name);
        (void)core.onMouseReport(name, {report.buttonFlags, report.wheelDelta, report.dx, report.dy},
                                 ReportTime{report.atUs, report.happenedUs, report.timeKnown != 0});
    }
    const BurstEvaluation modelled = core.onQuietTimer();
    ASSERT_TRUE(modelled.run);
    EXPECT_EQ(modelled.run->velocity, run->velocity);
    EXPECT_EQ(modelled.run->startUs, run->requestStartUs);
    const std::vector<ReplayLog::Tick> ticks = setting_.ticksOf(run->runId);
    ASSERT_EQ(ticks.size(), static_cast<std::size_t>(run->ticks));
    MomentumRun model(*modelled.run, 47.0);
    for (const auto& tick : ticks) EXPECT_EQ(model.tick(tick.atUs, 47.0).notches, tick.notches) << tick.atUs;
    // On an exact 8 ms beat from the same first tick (the figure kiv-sim gives), within 10%, as long as the
    // machine kept the real run on its beat: ticks within a millisecond of the beat keep it near, but not to
    // the notch, as a tick that leaves the velocity just below 0.5 instead of just above it adds ticks in the
    // slow band (up to 15 of them, measured).
    ExactBeatRun exact(ticks.front().atUs, 47.0);
    const RunOutcome want = runMomentum(*modelled.run, exact);
    if (flick.onTheBeat) {
        EXPECT_NEAR(static_cast<double>(run->notches), static_cast<double>(want.notches),
                    0.1 * static_cast<double>(want.notches));
    }

    // In the target: the real wheel turns and every notch of the runs (a flick made again may have started
    // one before), all at the point the system gave the real ones.
    const WheelLog& wheels = setting_.wheels();
    const std::int64_t notches = notchesOfRunsUpTo(run->runId);
    ASSERT_TRUE(waitUntil([&] { return wheels.count.load() >= realTurns + notches; }));
    EXPECT_EQ(wheels.count.load(), realTurns + notches);
    for (std::uint32_t i = 0; i < wheels.count.load(); ++i) {
        EXPECT_EQ(wheels.wheel[i].wParam, 0xFF880000u) << i;
        EXPECT_EQ(wheels.wheel[i].lParam, wheels.wheel[0].lParam) << i;
    }
    EXPECT_EQ(wheels.wheel[0].lParam, pointParam(setting_.cursor().x, setting_.cursor().y));
}

// The engine's thread held up (a busy or paging machine) while the wheel turns: the reports wait in its queue
// and are read together once it runs again. They happened long before they were read, and start no run,
// however fast the turns were. Read as they come, the slow scroll is three bursts of one notch. After the
// stall, a flick launches the run the model gives for it.
TEST_F(RealInputTest, ReportsThatWaitedOutAStallLaunchNoRun) {
    struct Case {
        const char* what;
        const char* clicks;
        bool held;
    };
    for (auto [what, clicks, held] : {Case{"a slow scroll while the engine is held", kSlowScrollDown, true},
                                      Case{"a flick while the engine is held", kFlickDown, true},
                                      Case{"a slow scroll read as it comes", kSlowScrollDown, false}}) {
        SCOPED_TRACE(what);
        const std::size_t before = reports(kWheelFlag).size();
        const std::uint32_t turnsBefore = setting_.wheels().count.load();
        const std::uint32_t runsBefore = log().runsStarted.load();
        if (held) {
            ASSERT_TRUE(setting_.holdEngine());
        }
        ASSERT_TRUE(xdotool(clicks));
        // The target has the system's own wheel messages once the engine's raw input is queued as well.
        ASSERT_TRUE(waitUntil([&] { return setting_.wheels().count.load() >= turnsBefore + 3; }))
            << "the turns did not reach the target";
        if (held) {
            // The last turn waits 150 ms more, far beyond the quiet time: 300 ms and more for the first.
            const auto until = std::chrono::steady_clock::now() + 150ms;
            (void)waitUntil([&] { return std::chrono::steady_clock::now() >= until; });
            ASSERT_TRUE(setting_.releaseEngine());
        }
        ASSERT_TRUE(waitUntil([&] { return reports(kWheelFlag).size() >= before + 3; }))
            << "the turns did not arrive as raw input";
        const auto all = reports(kWheelFlag);
        ASSERT_EQ(all.size(), before + 3);
        for (std::size_t i = before; i < all.size(); ++i) {
            if (!held) continue;
            EXPECT_GE(all[i].atUs, log().uiHeldUntilUs) << "read only after the hold";
            EXPECT_GE(all[i].waitedUs, 100000) << "its wait, from its message's time";
        }
        // A run would start at the quiet timer, 20 ms after the last read: none within 25 times that.
        EXPECT_FALSE(waitUntil([&] { return log().runsStarted.load() > runsBefore; }, 500ms))
            << "a run launched at " << log().run[runsBefore].velocity;
    }

    // A flick after the stall: the run of the model, whose notches the target receives.
    const Flick flick = flickDown();
    ASSERT_NE(flick.run, nullptr) << "no flick arrived as one burst";
    const DeviceProfile wineMouse = wineMouseProfile();
    ScrollEngine core(&wineMouse);
    core.applyLoadedSettings({.threshold = 7, .speed = 7, .stop = 6, .enabled = 1});
    for (const auto& report : flick.wheel) {
        std::string name(report.name);
        (void)core.onMouseReport(name, {report.buttonFlags, report.wheelDelta, report.dx, report.dy},
                                 ReportTime{report.atUs, report.happenedUs, report.timeKnown != 0});
    }
    const BurstEvaluation modelled = core.onQuietTimer();
    ASSERT_TRUE(modelled.run);
    EXPECT_EQ(modelled.run->velocity, flick.run->velocity);
    const std::vector<ReplayLog::Tick> ticks = setting_.ticksOf(flick.run->runId);
    ASSERT_FALSE(ticks.empty());
    MomentumRun model(*modelled.run, 47.0);
    std::int64_t modelNotches = 0;
    for (const auto& tick : ticks) modelNotches += model.tick(tick.atUs, 47.0).notches;
    EXPECT_EQ(flick.run->notches, modelNotches) << "the model at the real run's tick times";
    ExactBeatRun exact(ticks.front().atUs, 47.0);
    const RunOutcome want = runMomentum(*modelled.run, exact);
    if (flick.onTheBeat) {
        EXPECT_NEAR(static_cast<double>(flick.run->notches), static_cast<double>(want.notches),
                    0.1 * static_cast<double>(want.notches));
    }
    const std::uint32_t turns = static_cast<std::uint32_t>(reports(kWheelFlag).size());
    const std::int64_t notches = notchesOfRunsUpTo(flick.run->runId);
    ASSERT_TRUE(waitUntil([&] { return setting_.wheels().count.load() >= turns + notches; }));
    EXPECT_EQ(setting_.wheels().count.load(), turns + notches);
}

// Real motion during a run: 40 counts are below the stop distance of Stop 6 (72), 40 more cross it.
TEST_F(RealInputTest, PointerMotionBeyondTheStopDistanceStopsTheRun) {
    for (std::uint32_t attempt = 1;; ++attempt) {
        ASSERT_TRUE(focusForXInput(setting_.targetWindow()));
        ASSERT_TRUE(xdotool(kFlickDown));
        ASSERT_TRUE(waitUntil([&] {
            return log().runsStarted.load() >= attempt &&
                   !setting_.ticksOf(log().run[attempt - 1].runId).empty();
        }));
        // Motion counts from the evaluation that started the run.
        const std::int64_t countingFrom = log().evaluation[log().evaluations.load() - 1].atUs;
        auto motionSince = [&] {
            std::int32_t dy = 0;
            for (const auto& r : reports(0))
                if (r.atUs > countingFrom) dy += r.dy;
            return dy;
        };
        ASSERT_TRUE(xdotool("mousemove_relative 0 40"));
        ASSERT_TRUE(waitUntil([&] { return motionSince() >= 40; }));
        ASSERT_TRUE(xdotool("mousemove_relative 0 40"));
        ASSERT_TRUE(waitUntil([&] { return motionSince() >= 80; })) << "the motion did not arrive";
        const ReplayLog::Run* run = setting_.finishedRun(attempt);
        ASSERT_NE(run, nullptr);
        std::int32_t dy = 0;
        std::int64_t crossedAt = 0;
        for (const auto& r : reports(0))
            if (r.atUs > countingFrom && !crossedAt && (dy += r.dy) >= 72) crossedAt = r.atUs;
        if (run->end == static_cast<std::int32_t>(RunEnd::Decayed) && run->endedUs < crossedAt && attempt < 3)
            continue;
        EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Stopped));
        EXPECT_GT(run->endedUs, crossedAt) << "stopped only once the motion reached the stop distance";
        return;
    }
}

}  // namespace
