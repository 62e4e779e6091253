#include "engine/run_timing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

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

}  // namespace
