/*
 * Checks the conversion of raw counter readings into whole microseconds since a start reading,
 * using fixed frequencies and readings so that no real timer is involved. The cases cover
 * rounding, long uptimes, the top of the counter range and a missing frequency.
 */
#include "engine/engine_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

using kiv::engine::EngineClock;

namespace {

constexpr std::int64_t kMaxCounter = std::numeric_limits<std::int64_t>::max();

struct ClockCase {
    const char* what;
    // Ticks per second; start and counter are absolute readings on the same counter.
    std::int64_t frequency;
    std::int64_t start;
    std::int64_t counter;
    std::int64_t wantMicros;
};

// Counters that have advanced far beyond the 10.7 days after which (ticks × 1,000,000) leaves the 64-bit
// range.
TEST(EngineClock, StaysExactOverTheWholeLifeOfTheProcess) {
    // Fractions are dropped: 9 ticks at 10 MHz are 0.9 µs and give 0. At the ACPI rate, the
    // 1,789,772 ticks beyond 20 days are just under half a second, hence 499,999.
    for (const auto& c : std::array{
             ClockCase{"start", 10'000'000, 5'000, 5'000, 0},
             ClockCase{"one tick is below a microsecond", 10'000'000, 0, 9, 0},
             ClockCase{"ten ticks", 10'000'000, 0, 10, 1},
             ClockCase{"30 days at 10 MHz", 10'000'000, 123'456'789, 123'456'789 + 25'920'000'000'000 + 7,
                       2'592'000'000'000},
             ClockCase{"20.5 days at the ACPI timer rate", 3'579'545, 0,
                       3'579'545LL * 86'400 * 20 + 1'789'772, 1'728'000'499'999},
             ClockCase{"one year at 3 GHz", 3'000'000'000, 0, 3'000'000'000LL * 31'536'000 + 1'500'000'000,
                       31'536'000'500'000},
             ClockCase{"the whole counter range at 10 MHz", 10'000'000, 0, kMaxCounter,
                       922'337'203'685'477'580},
             ClockCase{"the whole counter range at 1 GHz", 1'000'000'000, 0, kMaxCounter,
                       9'223'372'036'854'775},
         }) {
        EXPECT_EQ(EngineClock(c.frequency, c.start).microsAt(c.counter), c.wantMicros) << c.what;
    }
}

TEST(EngineClock, CountsFromAStartReadingNearTheTopOfTheRange) {
    // The start lies one second of ticks below the maximum, so the difference fits although the
    // readings barely do.
    const EngineClock clock(10'000'000, kMaxCounter - 10'000'000);
    EXPECT_EQ(clock.microsAt(kMaxCounter), 1'000'000);
}

TEST(EngineClock, WithoutAUsableCounterItStandsAtZero) {
    EXPECT_EQ(EngineClock().microsAt(123'456), 0);
    // A frequency of zero must not reach a division, and a negative one must not make time run
    // backwards.
    EXPECT_EQ(EngineClock(0, 0).microsAt(123'456), 0);
    EXPECT_EQ(EngineClock(-5, 0).microsAt(123'456), 0);
}

}  // namespace
