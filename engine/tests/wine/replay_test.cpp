// End to end, with real threads, timers and posted messages: reports played into the engine's window
// procedure in one process, wheel messages recorded by a window of another.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/momentum_run.h"
#include "engine/scroll_delivery.h"
#include "replay_fixture.h"

using namespace kiv::engine;
using namespace kiv::engine::replay;
using namespace kiv::engine::testing;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kCtrl = 0x1D;
constexpr std::uint16_t kKeyDown = 0;  // RI_KEY_MAKE
constexpr std::uint16_t kKeyUp = 1;    // RI_KEY_BREAK

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(setting_.start(1, 0, 3, 4)); }
    void TearDown() override {
        EXPECT_EQ(setting_.end(), DWORD{0})
            << "the engine ends cleanly on its quit switch, a run going or not";
    }

    const ReplayLog& log() const { return setting_.log(); }
    const WheelLog& wheels() const { return setting_.wheels(); }
    const ReplayLog::Run* finishedRun(std::uint32_t n) { return setting_.finishedRun(n); }
    std::uint32_t pointHere() const { return pointParam(setting_.cursor().x, setting_.cursor().y); }

    // Plays a trace; returns the number its first entry has among all entries played in this test.
    std::optional<std::uint32_t> play(const std::vector<TraceEntry>& trace) {
        const std::uint32_t first = entries_;
        if (!setting_.play(trace)) return std::nullopt;
        entries_ += static_cast<std::uint32_t>(trace.size());
        return first;
    }
    // Waits until the run started as the n-th has ticked at least once; its id, or 0 when it did not.
    std::uint32_t tickingRun(std::uint32_t n) {
        if (!waitUntil([&] {
                return log().runsStarted.load() >= n && !setting_.ticksOf(log().run[n - 1].runId).empty();
            }))
            return 0;
        return log().run[n - 1].runId;
    }
    // Waits until the n-th trace entry has been handled and returns when.
    std::int64_t handledAt(std::uint32_t n) {
        std::optional<std::int64_t> at;
        EXPECT_TRUE(waitUntil([&] { return (at = setting_.playedAt(n)).has_value(); })) << "entry " << n;
        return at.value_or(0);
    }

    std::int64_t notchesOfAllRuns() const {
        std::int64_t notches = 0;
        for (std::uint32_t i = 0; i < std::min(log().runsEnded.load(), ReplayLog::kMaxRuns); ++i)
            notches += log().run[i].notches;
        return notches;
    }

    ReplaySetting setting_;
    std::uint32_t entries_ = 0;
};

TEST_F(ReplayTest, FastFlickRunsAndItsNotchesReachTheTargetWindow) {
    ASSERT_TRUE(play(flick(0)));
    const ReplayLog::Run* run = finishedRun(1);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(log().evaluation[0].notches, 3);
    EXPECT_EQ(run->direction, static_cast<std::int32_t>(WheelDirection::Up));
    EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Decayed));
    EXPECT_GT(run->notches, 10);
    ASSERT_EQ(wheels().count.load(), run->notches) << "every notch of the run, and nothing else";
    for (std::uint32_t i = 0; i < wheels().count.load(); ++i) {
        EXPECT_EQ(wheels().wheel[i].wParam, 0x00780000u) << i;
        EXPECT_EQ(wheels().wheel[i].lParam, pointHere()) << i;
    }
}

// The stopping report is played once the run is seen ticking, so the test does not depend on when the run's
// worker starts on a loaded machine or a cold Wine. A run that has ended by itself before the report came (a
// stall of the worker ends it in one large tick, as the model intends) shows nothing and is tried again.
TEST_F(ReplayTest, WheelReportDuringARunStopsItWithinOneTick) {
    for (std::uint32_t attempt = 1;; ++attempt) {
        ASSERT_TRUE(play(flick(0)));
        const std::uint32_t runId = tickingRun(attempt);
        ASSERT_NE(runId, 0u) << "attempt " << attempt;
        const auto stopping = play({wheelReport(0, 120)});
        ASSERT_TRUE(stopping);
        const ReplayLog::Run* run = finishedRun(attempt);
        ASSERT_NE(run, nullptr);
        const std::int64_t stopAt = handledAt(*stopping);
        // The stopping report opened a burst of its own, too short to start a run.
        ASSERT_TRUE(waitUntil([&] { return log().evaluations.load() >= 2 * attempt; }));
        const auto& evaluation = log().evaluation[2 * attempt - 1];
        EXPECT_EQ(evaluation.notches, 1);
        EXPECT_EQ(evaluation.runId, 0u);
        if (run->end == static_cast<std::int32_t>(RunEnd::Decayed) && run->endedUs < stopAt && attempt < 3)
            continue;

        EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Stopped));
        int ticksAfterStop = 0;
        for (const auto& tick : setting_.ticksOf(runId))
            if (tick.atUs > stopAt) ++ticksAfterStop;
        EXPECT_LE(ticksAfterStop, 1) << "a run sees its stop after its current tick";
        std::int64_t notches = 0;
        for (std::uint32_t i = 0; i < attempt; ++i) notches += log().run[i].notches;
        EXPECT_EQ(wheels().count.load(), notches);
        EXPECT_EQ(log().runsStarted.load(), attempt);
        return;
    }
}

// Each run obeys its own stop signal: a worker that the system did not schedule while the wheel was flicked
// again must not go on ticking beside the run that flick started.
TEST_F(ReplayTest, ALaterRunStopsAnEarlierOneThatMissedTheWheel) {
    ASSERT_TRUE(play(flick(0)));
    const std::uint32_t firstId = tickingRun(1);
    ASSERT_NE(firstId, 0u);
    setting_.stallNextTickOf(firstId, 2);
    ASSERT_TRUE(play(flick(0)));
    const ReplayLog::Run* second = finishedRun(2);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitUntil([&] { return log().runsEnded.load() >= 2; }));
    const ReplayLog::Run& first = log().run[0];
    ASSERT_EQ(first.runId, firstId);
    EXPECT_EQ(first.end, static_cast<std::int32_t>(RunEnd::Stopped));
    for (const auto& tick : setting_.ticksOf(firstId))
        EXPECT_LT(tick.atUs, second->startedUs) << "the first run ticked after the second had started";
    EXPECT_EQ(wheels().count.load(), first.notches + second->notches);
}

// However late a run's tick comes, the run delivers no more than its whole course: the engine's thread held
// 2 s right after a flick (the quiet timer fires late, and the run's first tick counts from the burst's last
// report), and a worker the system did not run for 1.5 s in the middle of its run. The whole course is the
// run's remaining travel from its launch down to its minimum along the model's decay, in closed form; the
// run on the beat travels a few notches less.
TEST_F(ReplayTest, ALateQuietTimerOrAStalledWorkerDeliversNoMoreThanTheWholeRun) {
    const auto wholeCourse = [](const ReplayLog::Run& run) {
        return remainingTravel(run.velocity, minVelocityFor(23.0)) * kUnitsPerRadian * 23.0 / kUnitsPerNotch;
    };
    // The hold must begin before the quiet timer fires, 20 ms after the flick's last report: a flick whose
    // hold came too late (a loaded machine) shows nothing and is made again.
    for (std::uint32_t attempt = 1;; ++attempt) {
        const std::uint32_t runsBefore = log().runsStarted.load();
        const std::optional<std::uint32_t> first = play(flick(0));
        ASSERT_TRUE(first);
        (void)handledAt(*first + 2);
        ASSERT_TRUE(setting_.holdEngine());
        (void)waitUntil([] { return false; }, 2000ms);  // the hold itself
        ASSERT_TRUE(setting_.releaseEngine());
        const ReplayLog::Run* run = finishedRun(runsBefore + 1);
        ASSERT_NE(run, nullptr);
        if (run->startedUs - run->requestStartUs < 1900000 && attempt < 3) continue;
        SCOPED_TRACE("the quiet timer 2 s late");
        EXPECT_GE(run->startedUs - run->requestStartUs, 1900000);
        EXPECT_EQ(run->ticks, 1) << "one tick that travels the whole way and ends the run";
        EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Decayed));
        EXPECT_EQ(static_cast<double>(run->notches), std::floor(wholeCourse(*run)));
        EXPECT_GT(run->notches, 90) << "what the run owed arrives, at once";
        break;
    }

    const std::uint32_t runsBefore = log().runsStarted.load();
    ASSERT_TRUE(play(flick(0)));
    const std::uint32_t runId = tickingRun(runsBefore + 1);
    ASSERT_NE(runId, 0u);
    setting_.stallNextTickFor(runId, 1500);
    const ReplayLog::Run* run = finishedRun(runsBefore + 1);
    ASSERT_NE(run, nullptr);
    SCOPED_TRACE("the worker stalled 1.5 s");
    EXPECT_GE(run->longestPauseUs, 1400000) << "the stall happened";
    EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Decayed));
    EXPECT_LE(static_cast<double>(run->notches), 1.01 * wholeCourse(*run));
    EXPECT_GT(run->notches, 90);
    EXPECT_EQ(wheels().count.load(), static_cast<std::uint32_t>(notchesOfAllRuns()));
}

// The quit switch ends the engine while a run's worker is still busy (here held in its tick, reading the log
// the test shares with it): nothing the worker uses may go away under it as the process ends.
TEST_F(ReplayTest, QuitWhileARunIsGoingEndsTheEngineCleanly) {
    ASSERT_TRUE(play(flick(0)));
    const std::uint32_t runId = tickingRun(1);
    ASSERT_NE(runId, 0u);
    setting_.stallNextTickOf(runId, 1000);
    EXPECT_EQ(setting_.end(), DWORD{0});
}

// A burst ends 20 ms after its last wheel report: gaps of 15 ms extend it, a gap of 25 ms splits it. Real
// timers on a loaded machine can blur a 5 ms margin, so each trial is checked for what it shows: a timer
// armed too long never splits at 25 ms, one armed too short never joins at 15 ms, and no burst is ever
// evaluated before its quiet time has passed.
TEST_F(ReplayTest, QuietTimeEndsABurstTwentyMillisecondsAfterItsLastReport) {
    // Three notches 15 ms apart; then, after a pause, two and two with a gap of 25 ms between them.
    const std::vector<std::int64_t> times{0, 15000, 30000, 130000, 145000, 170000, 185000};
    bool extended = false, split = false;
    std::string seen;
    for (int trial = 0; trial < 5 && !(extended && split); ++trial) {
        std::vector<TraceEntry> trace;
        for (std::int64_t t : times) trace.push_back(wheelReport(t, 120));
        const std::uint32_t evaluationsBefore = log().evaluations.load();
        const auto first = play(trace);
        ASSERT_TRUE(first);
        std::vector<std::int64_t> handled;
        for (std::uint32_t i = 0; i < times.size(); ++i) handled.push_back(handledAt(*first + i));
        ASSERT_TRUE(waitUntil([&] {
            const std::uint32_t n = log().evaluations.load();
            return n > evaluationsBefore && log().evaluation[n - 1].atUs > handled.back();
        }));
        std::vector<ReplayLog::Evaluation> evaluations(log().evaluation + evaluationsBefore,
                                                       log().evaluation + log().evaluations.load());
        for (const auto& e : evaluations) {
            // The report that closed this burst: the last one handled before the evaluation.
            std::int64_t lastReport = 0;
            for (std::int64_t h : handled)
                if (h < e.atUs) lastReport = h;
            // A millisecond of leeway for the system's timer, whose clock is not the engine's.
            EXPECT_GE(e.atUs - lastReport, 19000) << "evaluated before the quiet time had passed";
            seen += std::to_string(e.notches) + "@" + std::to_string((e.atUs - lastReport) / 1000) + "ms ";
        }
        seen += "| ";
        const std::int64_t gap15a = handled[1] - handled[0], gap15b = handled[2] - handled[1];
        const std::int64_t gap25 = handled[5] - handled[4];
        if (evaluations.size() >= 1 && evaluations[0].notches == 3 && gap15a < 20000 && gap15b < 20000)
            extended = true;
        if (evaluations.size() == 3 && evaluations[1].notches == 2 && evaluations[2].notches == 2 &&
            gap25 < 40000)
            split = true;
    }
    EXPECT_TRUE(extended) << "15 ms gaps never extended a burst; evaluations seen: " << seen;
    EXPECT_TRUE(split) << "a 25 ms gap never split a burst; evaluations seen: " << seen;
}

// The parameters are computed anew for every report, before it is handled: after the Stop slider moved during
// a run, one motion report of exactly the new distance stops it. (The settings watcher recomputes the
// distance as well, but with the coefficients it chose before its wait, which may still be the fallback
// ones.)
TEST_F(ReplayTest, StopChangeDuringARunTakesEffectWithTheNextReport) {
    for (std::uint32_t attempt = 1;; ++attempt) {
        writeSettings(1, 0, 3, 4);
        ASSERT_TRUE(waitUntil([&] { return setting_.query(kQueryStop) == 4; }));
        ASSERT_TRUE(play(flick(0)));
        ASSERT_NE(tickingRun(attempt), 0u);
        writeSettings(1, 0, 3, 5);  // 214 counts become 143
        ASSERT_TRUE(waitUntil([&] { return setting_.query(kQueryStop) == 5; }));
        TraceEntry move;
        std::strcpy(move.deviceName, kSupportedMouse);
        move.dy = 143;
        const auto moved = play({move});
        ASSERT_TRUE(moved);
        const ReplayLog::Run* run = finishedRun(attempt);
        ASSERT_NE(run, nullptr);
        const std::int64_t movedAt = handledAt(*moved);
        if (run->end == static_cast<std::int32_t>(RunEnd::Decayed) && run->endedUs < movedAt && attempt < 3)
            continue;
        EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Stopped));
        EXPECT_GT(run->endedUs, movedAt);
        return;
    }
}

// What the system's raw input can hand over but X cannot produce: records too short for their type or even
// for their header, and device names too long for the engine's buffer of 256 characters.
TEST_F(ReplayTest, ShortRecordsAndOverlongNamesAreSkipped) {
    const std::string id = "\\\\?\\HID#VID_0B7C&PID_4E31&MI_01#";
    const std::string name256 = id + std::string(256 - id.size(), 'x');
    const std::string name255 = id + std::string(255 - id.size(), 'y');
    std::vector<TraceEntry> trace;
    auto add = [&](std::uint32_t recordSize, const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            TraceEntry e = wheelReport(static_cast<std::int64_t>(trace.size()) * 8000, 120);
            e.recordSize = recordSize;
            std::memset(e.deviceName, 0, sizeof e.deviceName);
            name.copy(e.deviceName, sizeof e.deviceName - 1);
            trace.push_back(e);
        }
    };
    add(sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE) - 1, kSupportedMouse);  // one byte short of a mouse report
    add(sizeof(RAWINPUTHEADER) - 4, kSupportedMouse);                     // not even a header
    add(0, name256);
    add(0, name255);  // the longest name that fits: the only burst
    ASSERT_TRUE(play(trace));
    ASSERT_TRUE(
        waitUntil([&] { return log().played.load() >= trace.size() && log().evaluations.load() >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return log().runsEnded.load() >= 1; }, 20s));
    EXPECT_EQ(log().evaluations.load(), 1u);
    EXPECT_EQ(log().evaluation[0].notches, 3);
    // The burst spans the times the engine took its reports to have happened, which on a fine clock lie at
    // the middle of their message's step, not at their reads.
    EXPECT_EQ(log().evaluation[0].elapsedUs, log().report[5].happenedUs - log().report[3].happenedUs)
        << "the last flick only";
    // The wheel reports that reached the engine (Wine's own mouse may report a window appearing under the
    // pointer, as motion).
    std::vector<ReplayLog::Report> reached;
    for (std::uint32_t i = 0; i < log().reports.load(); ++i)
        if (log().report[i].buttonFlags == kWheelFlag) reached.push_back(log().report[i]);
    ASSERT_EQ(reached.size(), 6u) << "the short records never reach the engine";
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(reached[i].nameLength, 0u) << "256 characters";
    for (std::uint32_t i = 3; i < 6; ++i) EXPECT_EQ(reached[i].nameLength, 255u);
}

TEST_F(ReplayTest, EnabledZeroWrittenToTheRegistryPreventsTheNextRun) {
    writeSettings(0, 0, 3, 4);
    ASSERT_TRUE(waitUntil([&] { return setting_.query(kQueryEnabled) == 0; }));
    ASSERT_TRUE(play(flick(0)));
    ASSERT_TRUE(waitUntil([&] { return log().evaluations.load() >= 1; }));
    EXPECT_EQ(log().evaluation[0].notches, 3);
    EXPECT_LT(log().evaluation[0].elapsedUs, 28049) << "fast enough to beat the trigger of Threshold 0";
    EXPECT_EQ(log().evaluation[0].runId, 0u);

    writeSettings(1, 0, 3, 4);
    ASSERT_TRUE(waitUntil([&] { return setting_.query(kQueryEnabled) == 1; }));
    ASSERT_TRUE(play(flick(0)));
    ASSERT_NE(finishedRun(1), nullptr);
    EXPECT_EQ(log().runsStarted.load(), 1u);
    EXPECT_EQ(wheels().count.load(), log().run[0].notches);
}

TEST_F(ReplayTest, CtrlHeldMarksTheNotchesUntilItIsReleased) {
    auto trace = std::vector{keyReport(0, kCtrl, kKeyDown)};
    for (const auto& report : flick(1000, -120)) trace.push_back(report);
    trace.push_back(keyReport(17000 + 300000, kCtrl, kKeyUp));
    ASSERT_TRUE(play(trace));
    const ReplayLog::Run* run = finishedRun(1);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->direction, static_cast<std::int32_t>(WheelDirection::Down));
    const std::uint32_t count = wheels().count.load();
    ASSERT_GT(count, 2u);
    EXPECT_EQ(wheels().wheel[0].wParam, 0xFF880008u) << "Ctrl held at the start";
    EXPECT_EQ(wheels().wheel[count - 1].wParam, 0xFF880000u) << "Ctrl released during the run";
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint32_t before = wheels().wheel[i - 1].wParam, now = wheels().wheel[i].wParam;
        EXPECT_TRUE(now == before || (before == 0xFF880008u && now == 0xFF880000u)) << i;
    }
}

TEST_F(ReplayTest, ReportsOfOtherDevicesChangeNothing) {
    constexpr char kOtherMouse[] = "\\\\?\\HID#VID_0B7C&PID_4E08&MI_01#8&1&0&0000#{378de44c}";
    constexpr char kIdAtTheEnd[] = "\\\\?\\HID#VID_0B7C&PID_4E31";
    std::vector<TraceEntry> trace;
    for (const char* device : {kOtherMouse, kIdAtTheEnd, ""})
        for (int i = 0; i < 3; ++i)
            trace.push_back(wheelReport(static_cast<std::int64_t>(trace.size()) * 8000, 120, device));
    // A flick of the supported mouse right after them: had the others counted, its burst would hold twelve
    // notches and span all of them.
    for (const auto& report : flick(static_cast<std::int64_t>(trace.size()) * 8000)) trace.push_back(report);
    ASSERT_TRUE(play(trace));
    ASSERT_NE(finishedRun(1), nullptr);
    EXPECT_EQ(log().evaluations.load(), 1u);
    EXPECT_EQ(log().evaluation[0].notches, 3);
    EXPECT_LT(log().evaluation[0].elapsedUs, 60000)
        << "the burst spans the flick only (88 ms with the others)";
}

// Two wheel targets of different program files at the same place under the cursor: KivExcludedTarget, which
// the "Excluded" list names (in other letter case), and above it later KivWheelTarget, which it does not. A
// flick over the first is evaluated but starts no run; over the second it runs the model's notches. The list
// follows the registry while the engine runs.
class ExcludedProgramTest : public ReplayTest {
  protected:
    void SetUp() override { ASSERT_TRUE(setting_.start(1, 0, 3, 4, "", "KivExcludedTarget.exe")); }
    void TearDown() override {
        ReplayTest::TearDown();
        if (other_) {
            PostMessageA(otherWindow_, WM_CLOSE, 0, 0);
            other_.waitExit(10s);
        }
        EXPECT_TRUE(writeExcluded({}));
    }

    // Writes the list and waits for the engine's watcher to have read it.
    bool exclude(const std::vector<std::u16string>& names) {
        const LRESULT passes = setting_.query(kQuerySettingsPasses).value_or(0);
        return writeExcluded(names) &&
               waitUntil([&] { return setting_.query(kQuerySettingsPasses).value_or(0) > passes; });
    }
    // Starts KivWheelTarget, whose window comes above the excluded one under the cursor.
    bool startOtherTarget() {
        other_ = ChildProcess::start(siblingProgram("KivWheelTarget.exe"), "");
        char name[64];
        wheelLogName(other_.pid(), name);
        return waitUntil([&] {
            if (!otherLog_.open(name) || otherLog_->ready.load() != 1) return false;
            otherWindow_ = WindowFromPoint(setting_.cursor());
            DWORD pid = 0;
            GetWindowThreadProcessId(otherWindow_, &pid);
            return pid == other_.pid();
        });
    }

    ChildProcess other_;
    HWND otherWindow_ = nullptr;
    SharedRecord<WheelLog> otherLog_;
};

TEST_F(ExcludedProgramTest, AFlickOverAnExcludedProgramStartsNoRunOverAnotherOneTheModelsNotches) {
    ASSERT_TRUE(exclude({u"notepad.exe", u"kivexcludedtarget.EXE"}));
    ASSERT_TRUE(play(flick(0)));
    ASSERT_TRUE(waitUntil([&] { return log().evaluations.load() >= 1; }));
    EXPECT_EQ(log().evaluation[0].notches, 3);
    EXPECT_GT(log().evaluation[0].rate, 2.81) << "fast enough to beat the trigger of Threshold 0";
    EXPECT_EQ(log().evaluation[0].runId, 0u) << "no run over the excluded program";

    // The same list, the other program above it under the cursor: the model's run.
    ASSERT_TRUE(startOtherTarget());
    ASSERT_TRUE(play(flick(0)));
    ASSERT_TRUE(waitUntil([&] { return log().runsEnded.load() >= 1; }, 20s))
        << log().evaluations.load() << " evaluations, the last with run " << log().evaluation[1].runId << ", "
        << log().runsStarted.load() << " runs started, " << log().ticks.load() << " ticks, "
        << otherLog_->count.load() << " wheels";
    const ReplayLog::Run* run = &log().run[0];
    ASSERT_TRUE(waitUntil([&] { return otherLog_->count.load() >= run->notches; }));
    EXPECT_EQ(log().runsStarted.load(), 1u) << "only the flick over the other program ran";
    EXPECT_EQ(log().evaluation[1].runId, run->runId);
    EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Decayed));
    EXPECT_GT(run->notches, 10);
    const RunRequest request{static_cast<WheelDirection>(run->direction), run->requestStartUs, run->velocity,
                             run->runId};
    const double speedFactor =
        static_cast<double>(setting_.query(kQuerySpeedFactor1000).value_or(0)) / 1000.0;
    EXPECT_EQ(speedFactor, 23.0) << "Speed 3 with the supported mouse's coefficients";
    MomentumRun model(request, speedFactor);
    std::int64_t modelled = 0;
    for (const auto& tick : setting_.ticksOf(run->runId)) {
        const std::int32_t notches = model.tick(tick.atUs, speedFactor).notches;
        EXPECT_EQ(notches, tick.notches) << tick.atUs;
        modelled += notches;
    }
    EXPECT_EQ(modelled, run->notches);
    EXPECT_EQ(otherLog_->count.load(), run->notches) << "every notch of the run, and nothing else";
    for (std::uint32_t i = 0; i < otherLog_->count.load(); ++i)
        EXPECT_EQ(otherLog_->wheel[i].wParam, 0x00780000u) << i;
    EXPECT_EQ(wheels().count.load(), 0u) << "the excluded program got no notch of the engine";

    // The list changes while the engine runs: now the program above is on it, and its runs stop.
    ASSERT_TRUE(exclude({u"KivWheelTarget.exe"}));
    ASSERT_TRUE(play(flick(0)));
    ASSERT_TRUE(waitUntil([&] { return log().evaluations.load() >= 3; }));
    EXPECT_EQ(log().evaluation[2].notches, 3);
    EXPECT_EQ(log().evaluation[2].runId, 0u);
    EXPECT_EQ(log().runsStarted.load(), 1u);
}

}  // namespace
