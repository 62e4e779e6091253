#include "engine/run_timing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using kiv::engine::TickBeat;
using kiv::engine::timerPeriodFor;

namespace {

TEST(RunTiming, TimerPeriodIsOneMillisecondWhereTheSystemAllowsIt) {
    struct Case {
        std::uint32_t minPeriod, maxPeriod, want;
    };
    for (auto [minPeriod, maxPeriod, want] :
         std::array{Case{1, 1'000'000, 1}, Case{0, 1'000'000, 1}, Case{2, 1'000'000, 2}, Case{0, 0, 0},
                    Case{16, 16, 16}}) {
        EXPECT_EQ(timerPeriodFor(minPeriod, maxPeriod), want) << minPeriod << ".." << maxPeriod;
    }
}

TEST(RunTiming, TicksStayOnTheBeatWhateverTheirWorkAndWakeUpsCost) {
    TickBeat steady(8000);
    EXPECT_EQ(steady.pauseAfterTick(100000, 100300), 7700);
    EXPECT_EQ(steady.pauseAfterTick(108900, 109000), 7000) << "a late wake-up is taken from the next pause";
    EXPECT_EQ(steady.pauseAfterTick(116900, 120000), 4000) << "the deliveries' time too";
    EXPECT_EQ(steady.pauseAfterTick(124000, 133000), 0)
        << "9 ms of work: no pause, the deadline 132000 passed";
    EXPECT_EQ(steady.pauseAfterTick(133000, 133100), 6900) << "back on the beat: 140000";
    EXPECT_EQ(steady.pauseAfterTick(140000, 2000000), 0) << "a stall of seconds";
    EXPECT_EQ(steady.pauseAfterTick(2000000, 2000200), 7800) << "a new beat from the end of the stall";
}

}  // namespace
