// End to end, with real threads, timers and posted messages: reports played into the engine's window
// procedure in one process, wheel messages recorded by a window of another.
#include <gtest/gtest.h>

#include <vector>

#include "engine/momentum_run.h"
#include "engine/scroll_delivery.h"
#include "replay_fixture.h"

using namespace kiv::engine;
using namespace kiv::engine::replay;
using namespace kiv::engine::testing;

namespace {

constexpr std::uint16_t kCtrl = 0x1D;
constexpr std::uint16_t kKeyDown = 0;  // RI_KEY_MAKE
constexpr std::uint16_t kKeyUp = 1;    // RI_KEY_BREAK

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(setting_.start(1, 0, 3, 4)); }
    void TearDown() override { setting_.end(); }

    const ReplayLog& log() const { return setting_.log(); }
    const WheelLog& wheels() const { return setting_.wheels(); }

    // Waits for the n-th run to end and for all of its notches to reach the target.
    const ReplayLog::Run* finishedRun(std::uint32_t n) {
        if (!waitUntil([&] { return log().runsEnded.load() >= n; }, 20s)) return nullptr;
        std::int64_t notches = 0;
        for (std::uint32_t i = 0; i < n; ++i) notches += log().run[i].notches;
        if (!waitUntil([&] { return wheels().count.load() >= notches; })) return nullptr;
        return &log().run[n - 1];
    }
    std::uint32_t pointHere() const { return pointParam(setting_.cursor().x, setting_.cursor().y); }

    ReplaySetting setting_;
};

TEST_F(ReplayTest, FastFlickRunsAndItsNotchesReachTheTargetWindow) {
    ASSERT_TRUE(setting_.play(flick(0)));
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

TEST_F(ReplayTest, WheelReportDuringARunStopsItWithinOneTick) {
    auto trace = flick(0);
    trace.push_back(wheelReport(16000 + 250000, 120));
    ASSERT_TRUE(setting_.play(trace));
    const ReplayLog::Run* run = finishedRun(1);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->end, static_cast<std::int32_t>(RunEnd::Stopped));
    ASSERT_GE(log().played.load(), 4u);
    const std::int64_t stopAt = log().playedUs[3];
    int ticksAfterStop = 0;
    for (std::uint32_t i = 0; i < log().ticks.load(); ++i)
        if (log().tick[i].runId == run->runId && log().tick[i].atUs > stopAt) ++ticksAfterStop;
    EXPECT_LE(ticksAfterStop, 1) << "a run sees its stop after its current tick";
    EXPECT_EQ(wheels().count.load(), run->notches);

    // The stopping report opened a burst of its own, too short to start a run.
    ASSERT_TRUE(waitUntil([&] { return log().evaluations.load() >= 2; }));
    EXPECT_EQ(log().evaluation[1].runId, 0u);
    EXPECT_EQ(log().runsStarted.load(), 1u);
}

TEST_F(ReplayTest, EnabledZeroWrittenToTheRegistryPreventsTheNextRun) {
    writeSettings(0, 0, 3, 4);
    ASSERT_TRUE(waitUntil([&] { return setting_.query(kQueryEnabled) == 0; }));
    ASSERT_TRUE(setting_.play(flick(0)));
    ASSERT_TRUE(waitUntil([&] { return log().evaluations.load() >= 1; }));
    EXPECT_EQ(log().evaluation[0].notches, 3);
    EXPECT_LT(log().evaluation[0].elapsedUs, 28049) << "fast enough to beat the trigger of Threshold 0";
    EXPECT_EQ(log().evaluation[0].runId, 0u);

    writeSettings(1, 0, 3, 4);
    ASSERT_TRUE(waitUntil([&] { return setting_.query(kQueryEnabled) == 1; }));
    ASSERT_TRUE(setting_.play(flick(0)));
    ASSERT_NE(finishedRun(1), nullptr);
    EXPECT_EQ(log().runsStarted.load(), 1u);
    EXPECT_EQ(wheels().count.load(), log().run[0].notches);
}

TEST_F(ReplayTest, CtrlHeldMarksTheNotchesUntilItIsReleased) {
    auto trace = std::vector{keyReport(0, kCtrl, kKeyDown)};
    for (const auto& report : flick(1000, -120)) trace.push_back(report);
    trace.push_back(keyReport(17000 + 300000, kCtrl, kKeyUp));
    ASSERT_TRUE(setting_.play(trace));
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
    ASSERT_TRUE(setting_.play(trace));
    ASSERT_NE(finishedRun(1), nullptr);
    EXPECT_EQ(log().evaluations.load(), 1u);
    EXPECT_EQ(log().evaluation[0].notches, 3);
    EXPECT_LT(log().evaluation[0].elapsedUs, 60000)
        << "the burst spans the flick only (88 ms with the others)";
}

}  // namespace
