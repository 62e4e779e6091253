/*
 * Checks the two timing rules of a run: which system timer period to ask for, and when the next
 * tick is due. The beat's rows share one TickBeat, so their order matters.
 */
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
    // The floor of 1 yields to the upper bound, so {0, 0} gives 0.
    for (auto [minPeriod, maxPeriod, want] :
         std::array{Case{1, 1'000'000, 1}, Case{0, 1'000'000, 1}, Case{2, 1'000'000, 2}, Case{0, 0, 0},
                    Case{16, 16, 16}}) {
        EXPECT_EQ(timerPeriodFor(minPeriod, maxPeriod), want) << minPeriod << ".." << maxPeriod;
    }
}

TEST(RunTiming, TicksStayOnTheBeatButNeverCloserThanTheMinimumGap) {
    TickBeat beat(8000, 4000);
    struct Step {
        std::int64_t tickStartUs, wantNextUs;
        const char* what;
    };
    // Beat points lie at 100000 + n * 8000. From 138500 the next one, 140000, is 1500 away, under
    // the gap of 4000, so the answer is 138500 + 4000 = 142500.
    for (auto [tickStartUs, wantNextUs, what] :
         std::array{Step{100000, 108000, "the beat: points 8 ms apart from the first tick"},
                    Step{108900, 116000, "a late wake-up does not move the beat"}, Step{116000, 124000, ""},
                    Step{126000, 132000, "2 ms late: 6 ms to the next point"},
                    Step{138500, 142500, "6.5 ms late: the point of 140000 would come too soon"},
                    Step{142500, 148000, "back on the beat"},
                    Step{1996300, 2004000, "after a stall of seconds, on the same beat"},
                    Step{2028000, 2036000, ""}}) {
        EXPECT_EQ(beat.nextTickAt(tickStartUs), wantNextUs) << what;
    }
}

}  // namespace
