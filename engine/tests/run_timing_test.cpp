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

TEST(RunTiming, TicksStayOnTheBeatButNeverCloserThanTheMinimumGap) {
    TickBeat beat(8000, 4000);
    struct Step {
        std::int64_t tickStartUs, nowUs, wantPause;
        const char* what;
    };
    for (auto [tickStartUs, nowUs, wantPause, what] :
         std::array{Step{100000, 100300, 7700, "the first tick's work is taken from its pause"},
                    Step{108900, 109000, 7000, "a late wake-up is taken from the next pause"},
                    Step{116900, 120000, 4000, "the deliveries' time too"},
                    Step{124000, 126500, 5500, "back on the beat: 132000"},
                    Step{138000, 138100, 3900, "6 ms late: caught up only down to the minimum gap"},
                    Step{142000, 151000, 0, "9 ms of work: the tick is past the minimum gap already"},
                    Step{165000, 165200, 7800, "a wake-up a whole pause late: a new beat from this tick"},
                    Step{173000, 173100, 7900, "the new beat"},
                    Step{181000, 2000000, 0, "a stall of seconds: the tick is long enough already"},
                    Step{2000000, 2000200, 7800, "a new beat from the end of the stall"},
                    Step{2004000, 2004100, 7900,
                         "a tick that came early: never more than one pause from its start"}}) {
        EXPECT_EQ(beat.pauseAfterTick(tickStartUs, nowUs), wantPause) << what;
    }
}

TEST(RunTiming, WhatIsLeftOfTheMinimumGapAfterAnEarlyWakeUp) {
    const TickBeat beat(8000, 4000);
    EXPECT_EQ(beat.gapLeft(100000, 101000), 3000);
    EXPECT_EQ(beat.gapLeft(100000, 104000), 0);
    EXPECT_EQ(beat.gapLeft(100000, 109000), 0);
}

}  // namespace
