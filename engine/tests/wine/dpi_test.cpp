// A target window that is not DPI aware, on a monitor scaled to 150 % (144 DPI): the system converts the
// wheel input it delivers itself into the coordinates that window sees, and the engine's posted notches must
// carry the same point. CTest runs it through tools/wine-run-scaled 144, alone.
#include <gtest/gtest.h>

#include "engine/momentum_run.h"
#include "engine/scroll_delivery.h"
#include "replay_fixture.h"
#include "win/testing/x_input.h"

using namespace kiv::engine;
using namespace kiv::engine::replay;
using namespace kiv::engine::testing;

namespace {

TEST(ScaledMonitor, UnawareTargetGetsTheRunsNotchesWhereItSeesTheCursor) {
    ASSERT_EQ(GetDpiForSystem(), 144u) << "run by tools/wine-run-scaled 144";
    ReplaySetting setting;
    ASSERT_TRUE(setting.start(1, 0, 3, 4, "unaware"));
    const WheelLog& wheels = setting.wheels();
    RECT here{};
    ASSERT_TRUE(GetWindowRect(setting.targetWindow(), &here));
    ASSERT_NEAR((wheels.right - wheels.left) * 1.5, here.right - here.left, 1.5)
        << "the target sees the screen at two thirds of the engine's scale";

    // A real wheel turn first: the point the system hands the target for it.
    ASSERT_TRUE(kiv::win::testing::focusForXInput(setting.targetWindow()));
    ASSERT_TRUE(kiv::win::testing::xdotool("click 4"));
    ASSERT_TRUE(waitUntil([&] { return wheels.count.load() >= 1 && setting.log().evaluations.load() >= 1; }));
    const std::uint32_t systemPoint = wheels.wheel[0].lParam;
    const POINT cursor = setting.cursor();
    EXPECT_NEAR(static_cast<std::int16_t>(systemPoint & 0xFFFF), cursor.x / 1.5, 1.0)
        << "scaled, not the engine's own reading";
    EXPECT_NEAR(static_cast<std::int16_t>(systemPoint >> 16), cursor.y / 1.5, 1.0);

    ASSERT_TRUE(setting.play(flick(0)));
    const ReplayLog::Run* run = setting.finishedRun(1);
    ASSERT_NE(run, nullptr);
    ASSERT_GT(run->notches, 0);
    ASSERT_EQ(wheels.count.load(), 1 + run->notches);
    for (std::uint32_t i = 1; i < wheels.count.load(); ++i)
        EXPECT_EQ(wheels.wheel[i].lParam, systemPoint) << i;
    EXPECT_EQ(setting.end(), DWORD{0});
}

}  // namespace
