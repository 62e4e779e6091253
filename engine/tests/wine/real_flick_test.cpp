// Real flicks at exact times on a busy machine: xflick (the native build's tools/xflick) clicks the wheel
// through XTest at microsecond times, Wine turns the clicks into raw input of its virtual mouse, and the
// replay driver's engine window reads them as it reads any report. On a busy machine the engine's process
// is not scheduled for a while: xflick stops it (SIGSTOP) and continues it (SIGCONT), before the clicks or
// after them, so that the reports wait in its queue or its quiet timer comes late.
//
// The model of each flick is the core on the clicks' times as xflick sent them (the time from the first to
// each later click), run on an exact beat. The system stamps each click's message with its own time, on a
// grid of 1 ms, when the X server gets to it: a busy machine may leave the server asleep for a click, and a
// click stamped later than the grid allows (more than 1 ms after the click stamped soonest, each against its
// send) is modelled as much later as that: the engine, as any program, knows a click only as the system
// stamped it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/burst_detector.h"
#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"
#include "replay_fixture.h"
#include "win/testing/x_input.h"
#include "xflick_record.h"

using namespace kiv::engine;
using namespace kiv::engine::replay;
using namespace kiv::engine::testing;
using kiv::win::testing::focusForXInput;
using kiv::win::testing::xdotool;

namespace {

// The panel's defaults: Threshold 0, Speed 3, Stop 4.
constexpr std::uint32_t kThreshold = 0, kSpeed = 3, kStop = 4;
// Three clicks of the wheel-down button, 8 ms apart: a flick of a 125 Hz mouse.
constexpr char kFlick[] = "--button 5 --clicks 3 --spacing-us 8000 --delay-us 20000";

std::string milliseconds(std::int64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(us) / 1000.0);
    return text;
}

// The model's run for clicks at the given times: the core on wheel-down reports of Wine's virtual mouse at
// those times, read as they came, and the run on an exact beat from the quiet timer's expiry.
struct Model {
    double velocity = 0.0;
    std::int64_t notches = 0;
};

std::optional<Model> modelFor(const std::vector<std::int64_t>& atUs,
                              std::int64_t firstTickAfterUs = kQuietTimeUs) {
    const DeviceProfile wineMouse = wineMouseProfile();
    ScrollEngine core(&wineMouse);
    core.applyLoadedSettings({.threshold = kThreshold, .speed = kSpeed, .stop = kStop, .enabled = 1});
    for (std::int64_t at : atUs) {
        std::string name = "\\\\?\\HID#VID_845E&PID_0001#1&2d595ca7&0&0000";
        (void)core.onMouseReport(name, {kWheelFlag, -120, 0, 0}, at - atUs.front() + 1000000);
    }
    const BurstEvaluation evaluation = core.onQuietTimer();
    if (!evaluation.run) return std::nullopt;
    ExactBeatRun exact(evaluation.run->startUs + firstTickAfterUs, core.parameters().speedFactor());
    return Model{evaluation.run->velocity, runMomentum(*evaluation.run, exact).notches};
}

// The whole course of a run launched at a velocity, wherever that came from: its travel from the launch down
// to its minimum along the model's decay, in closed form, which a late tick never goes beyond. It is a few
// notches more than the run on an exact beat travels.
double wholeCourseFor(double velocity) {
    const double speedFactor = speedFactorFor(kSpeed, supportedMouseProfile().coefficients);
    return remainingTravel(velocity, minVelocityFor(speedFactor)) * kUnitsPerRadian * speedFactor /
           kUnitsPerNotch;
}

class RealFlickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GetFileAttributesA(throughDriveZ(KIV_XFLICK).c_str()) != INVALID_FILE_ATTRIBUTES)
            << KIV_XFLICK << " is missing: build the native preset";
        // The one word that tells xflick which Linux process is this test's driver.
        marker_ =
            "kiv-real-flick-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        ASSERT_TRUE(setting_.start(1, kThreshold, kSpeed, kStop, "", "KivWheelTarget.exe", marker_));
        ASSERT_TRUE(focusForXInput(setting_.targetWindow()));
        // A user's hand moves the mouse before it flicks the wheel, and each report of the motion is a
        // reading of the message clock for the engine: a few small moves, there and back.
        for (int i = 0; i < 6; ++i) {
            const std::uint32_t before = log().reports.load();
            ASSERT_TRUE(xdotool(i % 2 == 0 ? "mousemove_relative -- 3 0" : "mousemove_relative -- -3 0"));
            ASSERT_TRUE(waitUntil([&] { return log().reports.load() > before; }))
                << "the motion did not arrive";
        }
        const auto link = setting_.linkClocks();
        ASSERT_TRUE(link) << "the engine's clock could not be linked to the performance counter";
        link_ = *link;
    }
    void TearDown() override { EXPECT_EQ(setting_.end(), DWORD{0}); }

    const ReplayLog& log() const { return setting_.log(); }
    std::vector<ReplayLog::Report> wheelReports() const {
        std::vector<ReplayLog::Report> found;
        for (std::uint32_t i = 0; i < std::min(log().reports.load(), ReplayLog::kMaxReports); ++i)
            if (log().report[i].buttonFlags == kWheelFlag) found.push_back(log().report[i]);
        return found;
    }

    Clicks xflick(const std::string& arguments, std::chrono::milliseconds limit) const {
        return runXflick(KIV_XFLICK, arguments, 3, limit);
    }

    // One flick and what the engine made of it.
    struct Flick {
        Clicks clicks;
        std::vector<ReplayLog::Report> wheel;  // its three reports
        bool evaluated = false;
        bool untimed = false;                 // evaluated, its reports not timed apart
        const ReplayLog::Run* run = nullptr;  // the run it started, ended and delivered
        std::uint32_t runsStarted = 0;        // how many runs started from its first click to its run's end
        std::optional<Model> model;           // the model on the clicks' times as sent and stamped
        std::vector<std::int64_t> clickUs;    // those times
        std::int64_t firstTickAfterUs = kQuietTimeUs;  // the engine's first tick after the burst, as modelled
    };

    // The clicks' times as the system stamped them alone (on the grid of 1 ms), from the first click's send:
    // for reports the engine read only long after, the one witness of when they happened.
    static std::vector<std::int64_t> stampedTimes(const Flick& f) {
        std::vector<std::int64_t> at;
        if (f.wheel.size() != f.clicks.sentUs.size() || f.wheel.empty()) return f.clicks.sentUs;
        for (const auto& report : f.wheel)
            at.push_back(f.clicks.sentUs[0] + std::int64_t{static_cast<std::int32_t>(
                                                  report.messageTimeMs - f.wheel[0].messageTimeMs)} *
                                                  1000);
        return at;
    }

    static std::vector<std::uint32_t> messageTimes(const Flick& f) {
        std::vector<std::uint32_t> times;
        for (const auto& report : f.wheel) times.push_back(report.messageTimeMs);
        return times;
    }
    static std::vector<std::int64_t> stampedAfterSend(const Flick& f) {
        return kiv::engine::testing::stampedAfterSend(f.clicks.sentUs, messageTimes(f));
    }
    // The clicks' times as sent (none later than the engine's read of its report), each put later by as
    // much as the system stamped it later than its grid allows.
    std::vector<std::int64_t> stampedClicks(const Flick& f) const {
        std::vector<std::int64_t> reads;
        for (const auto& report : f.wheel) reads.push_back(onCounter(report.atUs));
        return kiv::engine::testing::stampedClicks(sendsNoLaterThanReads(f.clicks, reads), messageTimes(f));
    }

    Flick flick(const std::string& stopArguments = "", std::chrono::milliseconds continuedWithin = 0ms) {
        Flick f;
        const std::size_t before = wheelReports().size();
        const std::uint32_t runsBefore = log().runsStarted.load(),
                            evaluationsBefore = log().evaluations.load();
        f.clicks = xflick(std::string(kFlick) + (stopArguments.empty() ? "" : " ") + stopArguments,
                          10s + continuedWithin);
        if (!f.clicks.error.empty()) {
            ADD_FAILURE() << "xflick: " << f.clicks.error;
            return f;
        }
        f.clickUs = f.clicks.sentUs;
        f.model = modelFor(f.clickUs);
        if (!waitUntil([&] { return wheelReports().size() >= before + 3; })) {
            ADD_FAILURE() << "the clicks did not arrive as raw input: " << wheelReports().size() - before
                          << " of 3";
            return f;
        }
        const auto all = wheelReports();
        f.wheel.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        f.clickUs = stampedClicks(f);
        f.model = modelFor(f.clickUs);
        // An evaluation follows the quiet time after the last report, unless every report came stale.
        f.evaluated = waitUntil(
            [&] {
                const std::uint32_t n = std::min(log().evaluations.load(), ReplayLog::kMaxEvaluations);
                return n > evaluationsBefore && log().evaluation[n - 1].atUs > f.wheel.back().atUs;
            },
            1s);
        const ReplayLog::Evaluation* evaluation =
            f.evaluated
                ? &log().evaluation[std::min(log().evaluations.load(), ReplayLog::kMaxEvaluations) - 1]
                : nullptr;
        f.untimed = evaluation && evaluation->untimed != 0;
        const std::uint32_t runId = evaluation ? evaluation->runId : 0;
        if (runId != 0) {
            std::uint32_t index = runsBefore;
            if (!waitUntil([&] {
                    for (index = runsBefore; index < log().runsStarted.load(); ++index)
                        if (log().run[index].runId == runId) return true;
                    return false;
                })) {
                ADD_FAILURE() << "run " << runId << " was evaluated but did not start";
                return f;
            }
            f.run = setting_.finishedRun(index + 1);
            if (!f.run) ADD_FAILURE() << "run " << runId << " did not end or deliver";
        }
        f.runsStarted = log().runsStarted.load() - runsBefore;
        // The model's run from the engine's own first tick, as far after the burst as the engine's: how soon
        // the worker started is the machine's, not the timing of the reports.
        if (f.run) {
            const auto ticks = setting_.ticksOf(f.run->runId);
            if (!ticks.empty() && ticks.front().atUs - f.run->requestStartUs < kLateTickUs) {
                f.firstTickAfterUs = ticks.front().atUs - f.run->requestStartUs;
                f.model = modelFor(f.clickUs, f.firstTickAfterUs);
            }
        }
        return f;
    }

    // The engine's time of a report on CLOCK_MONOTONIC, for a counter that counts that clock (or _RAW).
    std::int64_t onCounter(std::int64_t engineUs) const { return engineUs + link_.offsetUs; }

    // Whether the engine read all of a flick's reports before xflick stopped its process.
    bool readBeforeTheStop(const Flick& f) const {
        const Clicks& c = f.clicks;
        if (!c.stopUs || c.sentUs.empty() || f.wheel.empty()) return false;
        const std::int64_t stopOnCounter =
            *c.stopUs + (c.counterIsRaw() ? c.sentRawUs.back() - c.sentUs.back() : 0);
        return onCounter(f.wheel.back().atUs) < stopOnCounter;
    }

    // One line per flick: the clicks as sent, the reports as read and their messages' times, the run against
    // the model.
    void print(const char* what, const Flick& f) const {
        std::ostringstream line;
        line << what << ":";
        const Clicks& c = f.clicks;
        if (!c.sentUs.empty()) {
            line << " clicks sent at +0";
            for (std::size_t i = 1; i < c.sentUs.size(); ++i)
                line << " +" << milliseconds(c.sentUs[i] - c.sentUs[0]);
            std::int64_t late = 0;
            for (std::size_t i = 0; i < c.sentUs.size() && i < c.dueUs.size(); ++i)
                late = std::max(late, c.sentUs[i] - c.dueUs[i]);
            line << " ms (" << milliseconds(late) << " ms late at most)";
        }
        if (c.stopUs && !c.sentUs.empty()) line << "; stopped " << milliseconds(*c.stopUs - c.sentUs.back());
        if (c.continueUs && !c.sentUs.empty())
            line << ", continued " << milliseconds(*c.continueUs - c.sentUs.back()) << " ms after the last";
        if (f.wheel.size() == c.sentUs.size() && !c.sentUs.empty()) {
            const bool raw = c.counterIsRaw();
            const std::vector<std::int64_t>& sent = raw ? c.sentRawUs : c.sentUs;
            line << "; read (after the send, ms):";
            for (std::size_t i = 0; i < f.wheel.size(); ++i)
                line << " " << milliseconds(onCounter(f.wheel[i].atUs) - sent[i]);
            line << "; stamped (after the send, less the soonest, ms, on a grid of 1 ms):";
            for (const std::int64_t a : stampedAfterSend(f)) line << " " << milliseconds(a);
            line << "; happened, as the engine took it (after the send, ms):";
            for (std::size_t i = 0; i < f.wheel.size(); ++i)
                line << " "
                     << (f.wheel[i].timeKnown ? milliseconds(onCounter(f.wheel[i].happenedUs) - sent[i])
                                              : "?");
            line << " (the counter counts "
                 << (raw                      ? "CLOCK_MONOTONIC_RAW"
                     : c.counterIsMonotonic() ? "CLOCK_MONOTONIC"
                                              : "neither clock")
                 << ", monotonic - raw " << milliseconds(c.startMonoUs - c.startRawUs) << " ms; link +-"
                 << milliseconds(link_.uncertaintyUs) << " ms)";
        }
        if (f.run)
            line << "; launch " << f.run->velocity << ", " << f.run->notches << " notches in " << f.run->ticks
                 << " ticks";
        else
            line << (!f.evaluated ? "; no run, no evaluation" : f.untimed ? "; no run: untimed" : "; no run");
        if (f.clickUs != c.sentUs && !c.sentUs.empty()) {
            line << "; stamped late, so modelled at +0";
            for (std::size_t i = 1; i < f.clickUs.size(); ++i)
                line << " +" << milliseconds(f.clickUs[i] - f.clickUs[0]);
        }
        if (f.model) line << "; model " << f.model->velocity << ", " << f.model->notches << " notches";
        std::printf("%s\n", line.str().c_str());
        std::fflush(stdout);
    }

    ReplaySetting setting_;
    std::string marker_;
    ReplaySetting::ClockLink link_;
};

// Twenty ordinary flicks in a row, each waiting for its run to end: each the model's run, within 15 % of its
// launch and of its notches, and none dropped: every flick starts exactly one run.
TEST_F(RealFlickTest, EveryOrdinaryFlickGivesTheModelsRun) {
    if (const auto intended = modelFor({0, 8000, 16000})) {
        std::printf("the model on clicks exactly 8 ms apart: launch %g, %lld notches\n", intended->velocity,
                    static_cast<long long>(intended->notches));
    }
    int dropped = 0, outside = 0;
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE("flick " + std::to_string(n));
        const Flick f = flick();
        print(("flick " + std::to_string(n)).c_str(), f);
        ASSERT_TRUE(f.model) << "the clicks as sent make no run in the model";
        if (!f.run) {
            ++dropped;
            ADD_FAILURE() << "the flick started no run";
            continue;
        }
        EXPECT_EQ(f.runsStarted, 1u);
        const bool nearModel = std::abs(f.run->velocity - f.model->velocity) <= 0.15 * f.model->velocity &&
                               std::llabs(f.run->notches - f.model->notches) <= f.model->notches * 15 / 100;
        if (!nearModel) ++outside;
        EXPECT_NEAR(f.run->velocity, f.model->velocity, 0.15 * f.model->velocity);
        EXPECT_NEAR(static_cast<double>(f.run->notches), static_cast<double>(f.model->notches),
                    0.15 * static_cast<double>(f.model->notches));
        EXPECT_EQ(f.run->end, static_cast<std::int32_t>(RunEnd::Decayed));
    }
    std::printf("of 20 flicks: %d dropped, %d outside 15 %% of the model\n", dropped, outside);
}

// The engine's process stopped before the clicks and continued 5, 12 and 30 ms after the last: its reports
// wait in the queue and are read together. They count at the times they happened or not at all: no run, or
// one no larger than the model's on the clicks as the system stamped them (10 % more at most).
TEST_F(RealFlickTest, AFlickReadAfterAStopLaunchesNoLargerRun) {
    for (int continueMs : {5, 12, 30}) {
        const std::string what = "continued " + std::to_string(continueMs) + " ms after the last click";
        SCOPED_TRACE(what);
        const Flick f =
            flick("--stop " + marker_ + " --continue-after-us " + std::to_string(continueMs * 1000));
        print(what.c_str(), f);
        ASSERT_TRUE(f.model) << "the clicks as sent make no run in the model";
        ASSERT_TRUE(f.clicks.stopUs && f.clicks.continueUs);
        EXPECT_LT(*f.clicks.stopUs, f.clicks.sentUs.front()) << "stopped before the first click";
        EXPECT_LE(f.runsStarted, 1u);
        if (!f.run) continue;
        // Read long after they happened, the reports' one witness is the system's stamps: the run is no
        // larger than the model's on the clicks as stamped.
        const auto byStamps = modelFor(stampedTimes(f), f.firstTickAfterUs);
        ASSERT_TRUE(byStamps) << "the clicks as stamped make no run in the model";
        std::printf("the model on the clicks as stamped: launch %g, %lld notches\n", byStamps->velocity,
                    static_cast<long long>(byStamps->notches));
        EXPECT_LE(f.run->velocity, 1.1 * byStamps->velocity);
        EXPECT_LE(static_cast<double>(f.run->notches), 1.1 * static_cast<double>(byStamps->notches));
    }
}

// The quiet timer held 2 s late: the engine's process read the flick, then stopped a few milliseconds after
// the last click, before its quiet timer, and continued 2 s later. The run, if any, starts 2 s after the
// burst and delivers no more than the whole course of the model's launch.
TEST_F(RealFlickTest, AQuietTimerTwoSecondsLateDeliversNoMoreThanTheWholeRun) {
    // A busy machine may hold up the reports past the stop: they then wait out the 2 s in the queue, and the
    // flick is made again, three times at most.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const Flick f = flick("--stop " + marker_ + " --stop-after-us 4000 --continue-after-us 2004000", 2s);
        print("stopped 4 ms after the last click for 2 s", f);
        ASSERT_TRUE(f.model) << "the clicks as sent make no run in the model";
        ASSERT_TRUE(f.clicks.stopUs && f.clicks.continueUs);
        EXPECT_LE(f.runsStarted, 1u);
        if (!readBeforeTheStop(f) && attempt < 3) continue;
        if (!f.run) return;
        // Against the model's launch, and against the launch the engine made: the bound of a late tick
        // alone, whatever the launch's timing gave.
        std::printf("the whole course of launch %g: %.1f notches, of the model's launch %g: %.1f\n",
                    f.run->velocity, wholeCourseFor(f.run->velocity), f.model->velocity,
                    wholeCourseFor(f.model->velocity));
        // Its reports were read as they came, as an ordinary flick's: its launch within 15 % of the model's.
        EXPECT_LE(static_cast<double>(f.run->notches), wholeCourseFor(f.model->velocity) * 1.15)
            << "the model's whole course, 15 % more at most";
        EXPECT_LE(static_cast<double>(f.run->notches), wholeCourseFor(f.run->velocity))
            << "the whole course of its own launch";
        return;
    }
}
}  // namespace
