/*
 * Plays timed wheel and motion reports into the burst detector and checks when a burst starts a
 * run and what stops that run. Most tests follow one path: handleMouseReport() collects notches
 * and times, evaluateBurst() or onQuietTimer() stands for the expired quiet timer, and a stop
 * signal taken by run id tells whether the run must end. Times are plain microsecond numbers, so
 * no test waits or depends on a real clock. Expected rates follow notches x 100000 x (2pi/24) /
 * elapsed microseconds, and a run launches at 0.8 of its rate.
 */
#include "engine/burst_detector.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace kiv::engine;

namespace {

const std::string kMouse =
    "\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&2B4C1D&0&0000#{378DE44C-56EF-11D1-BC8C-00A0C91E6BF6}";

// The first value is the rate a burst has to exceed, the last the motion along one axis that stops
// a run. Three notches in 30 ms give a rate of 2.618, which passes the first set (1.82) and fails
// the second (2.8).
constexpr EngineParameters kThreshold7{1.82, 23.0, 285};
constexpr EngineParameters kThreshold0{2.8000000000000003, 23.0, 285};

MouseReport wheel(std::int16_t delta) {
    return {kWheelFlag, delta, 0, 0};
}
MouseReport move(std::int32_t dx, std::int32_t dy) {
    return {0, 0, dx, dy};
}

class BurstDetectorTest : public ::testing::Test {
  protected:
    ReportResult report(std::int64_t at, const MouseReport& r, const EngineParameters& p = kThreshold7) {
        return detector.handleMouseReport(kMouse, r, at, p);
    }
    // Plays wheel reports of the same delta at the given times, then lets the quiet timer expire.
    BurstEvaluation burst(std::initializer_list<std::int64_t> times, std::int16_t delta = 120,
                          bool enabled = true, const EngineParameters& p = kThreshold7) {
        // The expectation on rearmQuietTimer runs for each report played, so a helper burst also
        // checks that its wheel reports keep pushing the quiet timer back. Stale reports do not
        // ask for that and need a direct call to the detector.
        for (auto t : times) EXPECT_TRUE(report(t, wheel(delta), p).rearmQuietTimer);
        return detector.evaluateBurst(enabled, p);
    }
    // Starts a run with a fast three-notch burst, so that motion counts.
    RunRequest startRun(std::int64_t from = 1000) {
        auto e = burst({from, from + 15000, from + 30000});
        EXPECT_TRUE(e.run);
        // EXPECT_TRUE does not end the test, so value_or() keeps a missing run from being
        // dereferenced; the caller goes on with a default request after the recorded failure.
        return e.run.value_or(RunRequest{});
    }

    // GoogleTest builds a new fixture for each TEST_F, so each starts with no device, no open
    // burst and the stop request set.
    BurstDetector detector;
};

TEST_F(BurstDetectorTest, ThreeNotchesFifteenMillisecondsApartStartARunAboveTheTrigger) {
    auto e = burst({1000, 16000, 31000});
    EXPECT_EQ(e.notches, 3);
    EXPECT_EQ(e.elapsedUs, 30000);
    ASSERT_TRUE(e.rate);
    // 3 x 100000 x (2pi/24) / 30000 = 2.618; the launch velocity below is 0.8 of it, 2.094.
    EXPECT_DOUBLE_EQ(*e.rate, 2.617993877991494);
    ASSERT_TRUE(e.run);
    EXPECT_EQ(e.run->direction, WheelDirection::Up);
    EXPECT_EQ(e.run->startUs, 31000);
    EXPECT_DOUBLE_EQ(e.run->velocity, 2.0943951023931953);
    // Starting the run clears the stop request that the burst's own wheel reports had set;
    // otherwise the new run would be told to stop at once.
    EXPECT_FALSE(detector.stopRequested());
    EXPECT_FALSE(detector.burstOpen());
}

TEST_F(BurstDetectorTest, RateMustBeStrictlyGreaterThanTheTrigger) {
    struct Case {
        std::int64_t elapsed;
        double trigger;
        bool starts;
    };
    // The elapsed times sit on both sides of each trigger. Three notches give 78539.8 / elapsed:
    // 43153 us is just above 1.82 and 43154 us just below it, and 28049 and 28050 us do the same
    // around 2.8.
    for (auto [elapsed, trigger, starts] :
         std::array{Case{30000, 2.8000000000000003, false}, Case{30000, 1.82, true}, Case{43153, 1.82, true},
                    Case{43154, 1.82, false}, Case{28049, 2.8000000000000003, true},
                    Case{28050, 2.8000000000000003, false},
                    // A rate exactly equal to the trigger is not enough.
                    Case{30000, 2.617993877991494, false}}) {
        // A detector per case keeps the notches, the clock and the stop request of one case out of
        // the next; the fixture's detector is not used.
        BurstDetector fresh;
        const EngineParameters p{trigger, 23.0, 285};
        for (auto t : {std::int64_t{5000}, 5000 + elapsed / 2, 5000 + elapsed})
            (void)fresh.handleMouseReport(kMouse, wheel(120), t, p);
        EXPECT_EQ(fresh.onQuietTimer(true, p).has_value(), starts) << elapsed << " us against " << trigger;
    }
}

TEST_F(BurstDetectorTest, TwoBurstsOfTwoNotchesStartNothing) {
    auto first = burst({1000, 11000});
    EXPECT_EQ(first.notches, 2);
    EXPECT_FALSE(first.rate);
    EXPECT_FALSE(first.run);
    // Evaluation has to clear the count and the clock. Carried over, the notches would add up to
    // 4, enough for a run, and the elapsed time would be 45000 us instead of 10000.
    auto second = burst({36000, 46000});
    EXPECT_EQ(second.notches, 2);
    EXPECT_EQ(second.elapsedUs, 10000);
    EXPECT_FALSE(second.run);
}

TEST_F(BurstDetectorTest, TurningBackRestartsTheCountButNotTheClock) {
    for (auto [t, d] :
         std::array<std::pair<int, int>, 4>{{{1000, 120}, {11000, 120}, {21000, -120}, {31000, -120}}})
        (void)report(t, wheel(static_cast<std::int16_t>(d)));
    // The first down notch drops the two up notches, so the count is 2 and not 4.
    EXPECT_EQ(detector.counters(kMouse), (WheelCounters{0, 2, 2}));
    EXPECT_EQ(detector.lastDirection(), WheelDirection::Down);
    auto e = detector.evaluateBurst(true, kThreshold7);
    EXPECT_EQ(e.notches, 2);
    // The clock still runs from the first up notch at 1000 to 31000, although the two down notches
    // span only 10000 us. A reversal can therefore only lower the rate of the notches that follow
    // it.
    EXPECT_EQ(e.elapsedUs, 30000);
    EXPECT_FALSE(e.run);
}

TEST_F(BurstDetectorTest, BackwardBurstRunsDown) {
    // Three notches in 20000 us give a rate of 3.927. The count and the rate are positive for
    // either direction; only the run's direction tells them apart.
    auto e = burst({1000, 11000, 21000}, -120);
    ASSERT_TRUE(e.run);
    EXPECT_EQ(e.run->direction, WheelDirection::Down);
}

TEST_F(BurstDetectorTest, NotchCountingTruncatesTowardZero) {
    struct Case {
        std::int16_t delta;
        WheelCounters after;
        WheelDirection direction;
    };
    // Division by 120 drops the remainder on both sides of zero: -119 gives 0 where rounding down
    // would give -1, and -32768 gives 273 notches down, not 274. The two extremes are the limits
    // of the 16-bit delta. A report worth no notch leaves the direction at None.
    for (auto [delta, after, direction] :
         std::array{Case{119, {0, 0, 0}, WheelDirection::None}, Case{-119, {0, 0, 0}, WheelDirection::None},
                    Case{240, {2, 0, 2}, WheelDirection::Up}, Case{-360, {0, 3, 3}, WheelDirection::Down},
                    Case{32767, {273, 0, 273}, WheelDirection::Up},
                    Case{-32768, {0, 273, 273}, WheelDirection::Down}}) {
        BurstDetector fresh;
        (void)fresh.handleMouseReport(kMouse, wheel(delta), 1000, kThreshold7);
        EXPECT_EQ(fresh.counters(kMouse), after) << delta;
        EXPECT_EQ(fresh.lastDirection(), direction) << delta;
    }
}

TEST_F(BurstDetectorTest, OneReportOfThreeNotchesHasNoDurationAndStartsNothing) {
    // All three notches share one time, so first and last coincide. Dividing by that zero would
    // give an infinite rate that passes any trigger, hence no rate at all.
    auto e = burst({5000}, 360);
    EXPECT_EQ(e.notches, 3);
    EXPECT_EQ(e.elapsedUs, 0);
    EXPECT_FALSE(e.rate) << "no rate without a duration";
    EXPECT_FALSE(e.run);
    // No run started, so the request set by the wheel report stays.
    EXPECT_TRUE(detector.stopRequested());
}

TEST_F(BurstDetectorTest, SubNotchReportMovesTheClockButCountsNothing) {
    (void)report(1000, wheel(120));
    // 60 units are half a notch and add no count, yet they move the burst's end from 1000 to 9000.
    // That lengthens the elapsed time and so lowers the rate.
    EXPECT_TRUE(report(9000, wheel(60)).rearmQuietTimer);
    EXPECT_EQ(detector.counters(kMouse), (WheelCounters{1, 0, 1}));
    EXPECT_EQ(detector.burstFirstUs(), 1000);
    EXPECT_EQ(detector.burstLastUs(), 9000);
}

TEST_F(BurstDetectorTest, SubNotchBurstIsNotEvaluatedWithAnEarlierBurstsCount) {
    (void)startRun();
    // A later burst made only of high-resolution reports under one notch.
    auto e = burst({100000, 101000, 102000, 103000}, 40);
    EXPECT_EQ(e.notches, 0);
    EXPECT_FALSE(e.run);
}

TEST_F(BurstDetectorTest, WheelFlagWithAnotherButtonIsNotAWheelReport) {
    auto run = startRun();
    // The signal is taken before the report and asked again after it, as a run's worker would: it
    // has to show later changes, not a copy of the state at its creation.
    const auto stop = detector.stopSignal(run.runId);
    EXPECT_FALSE(report(50000, {0x0401, 120, 0, 0}).rearmQuietTimer);
    EXPECT_FALSE(stop.requested());
    // The counters were cleared when the first burst was evaluated, so zeros show that the 120
    // units of this report were not counted.
    EXPECT_EQ(detector.counters(kMouse), (WheelCounters{}));
    EXPECT_FALSE(detector.burstOpen());
}

TEST_F(BurstDetectorTest, DisabledEvaluatesButStartsNoRun) {
    auto run = startRun();
    auto e = burst({200000, 210000, 220000}, 120, /*enabled=*/false);
    // The notches are still reported, but with the engine disabled the rate is not computed, so a
    // missing rate does not have to mean too few notches.
    EXPECT_EQ(e.notches, 3);
    EXPECT_FALSE(e.rate);
    EXPECT_FALSE(e.run);
    EXPECT_TRUE(detector.stopSignal(run.runId).requested())
        << "the burst's own wheel reports stopped the running run, as every wheel report does";
}

TEST_F(BurstDetectorTest, WheelReportDuringARunStopsIt) {
    auto run = startRun();
    const auto stop = detector.stopSignal(run.runId);
    EXPECT_FALSE(stop.requested());
    (void)report(60000, wheel(120));
    EXPECT_TRUE(stop.requested());
    EXPECT_TRUE(detector.stopRequested());
}

TEST_F(BurstDetectorTest, ALaterRunStopsAnEarlierOneForGood) {
    auto first = startRun(1000);
    // Starting the second run clears the detector's stop request. The first run's signal has to
    // stay raised all the same, or a worker that had not looked in between would go on scrolling
    // beside the new run; this is why signals are asked for by run id.
    auto second = startRun(100000);
    EXPECT_NE(first.runId, second.runId);
    EXPECT_TRUE(detector.stopSignal(first.runId).requested());
    EXPECT_FALSE(detector.stopSignal(second.runId).requested());
}

TEST_F(BurstDetectorTest, StopDistanceIsTestedPerAxis) {
    const EngineParameters p{1.82, 23.0, 214};
    struct Case {
        std::array<MouseReport, 2> moves;
        bool stops;
    };
    // Reaching the distance is enough: 200 + 14 = 214 stops, in either sign. Moving 213 on both
    // axes does not, since the axes are never added together. In the last case the first move of
    // 300 already stops the run, and moving back does not revive it.
    for (auto [moves, stops] :
         std::array{Case{{move(200, 0), move(14, 0)}, true}, Case{{move(0, -200), move(0, -14)}, true},
                    Case{{move(213, 213), move(0, 0)}, false}, Case{{move(-213, 213), move(0, 0)}, false},
                    Case{{move(300, 0), move(-300, 0)}, true}}) {
        BurstDetector fresh;
        for (auto t : {1000, 16000, 31000}) (void)fresh.handleMouseReport(kMouse, wheel(120), t, p);
        auto run = fresh.onQuietTimer(true, p);
        ASSERT_TRUE(run);
        for (const auto& m : moves) (void)fresh.handleMouseReport(kMouse, m, 60000, p);
        EXPECT_EQ(fresh.stopSignal(run->runId).requested(), stops) << moves[0].dx << "," << moves[0].dy;
        if (stops) {
            // The sums are cleared by the stop and do not grow after it: in the last case the -300
            // comes after the stop and must not remain here.
            EXPECT_EQ(fresh.motionX(), 0);
        }
    }
}

TEST_F(BurstDetectorTest, MotionCountsOnlyWhileARunMayGoOn) {
    (void)report(1000, move(500, 500));
    EXPECT_EQ(detector.motionX(), 0) << "the stop request is set at start";
    auto run = startRun(10000);
    (void)report(50000, move(100, -7));
    // 100 and not 600: the 500 moved before the run started has left nothing behind.
    EXPECT_EQ(detector.motionX(), 100);
    EXPECT_EQ(detector.motionY(), -7);
    (void)report(60000, wheel(120));  // stop: the sums start again from zero and stay there
    (void)report(61000, move(400, 400));
    EXPECT_EQ(detector.motionX(), 0);
    EXPECT_TRUE(detector.stopSignal(run.runId).requested());
}

TEST_F(BurstDetectorTest, AfterARunEndedByItselfMotionOnlySetsTheFlag) {
    auto run = startRun();
    // The run has ended on its own; nothing touched the wheel since.
    (void)report(2000000, move(284, 0));
    EXPECT_FALSE(detector.stopRequested());
    EXPECT_EQ(detector.motionX(), 284);
    (void)report(2001000, move(1, 0));
    EXPECT_TRUE(detector.stopRequested());
    EXPECT_TRUE(detector.stopSignal(run.runId).requested());
    EXPECT_FALSE(detector.burstOpen()) << "motion opens no burst";
}

TEST_F(BurstDetectorTest, MotionSumsSaturateInsteadOfWrapping) {
    // With the distance at the largest 32-bit value, only a sum held at exactly that value can
    // reach it. The first move leaves the sum 5 short; adding 100 with wrap-around would turn it
    // into a large negative number.
    const EngineParameters far{1.82, 23.0, std::numeric_limits<std::int32_t>::max()};
    for (auto t : {1000, 16000, 31000}) (void)detector.handleMouseReport(kMouse, wheel(120), t, far);
    auto run = detector.onQuietTimer(true, far);
    ASSERT_TRUE(run);
    (void)detector.handleMouseReport(kMouse, move(std::numeric_limits<std::int32_t>::max() - 5, 0), 40000,
                                     far);
    EXPECT_FALSE(detector.stopSignal(run->runId).requested());
    (void)detector.handleMouseReport(kMouse, move(100, 0), 41000, far);
    EXPECT_TRUE(detector.stopSignal(run->runId).requested()) << "the saturated sum reaches the distance";
}

TEST_F(BurstDetectorTest, BurstAtTimeZeroIsMeasuredFromZero) {
    // Zero is a valid time and must not be taken for "no burst yet". If it were, the burst would
    // begin at 15000, the elapsed time would halve and the rate would double to 5.236.
    auto e = burst({0, 15000, 30000});
    EXPECT_EQ(e.elapsedUs, 30000);
    ASSERT_TRUE(e.rate);
    EXPECT_DOUBLE_EQ(*e.rate, 2.617993877991494);
}

TEST_F(BurstDetectorTest, EachInterfaceNameHasItsOwnEntry) {
    const std::string other = kMouse + "#2";
    (void)report(1000, wheel(120));
    (void)detector.handleMouseReport(other, wheel(-240), 2000, kThreshold7);
    (void)report(3000, move(1, 1));
    EXPECT_EQ(detector.deviceCount(), 2u);
    // The motion report at 3000 comes from the first mouse after the second one's wheel report, so
    // the device evaluated below is not the one that turned its wheel last.
    EXPECT_EQ(detector.currentDevice(), kMouse) << "any report makes its device the current one";
    EXPECT_EQ(detector.counters(other), (WheelCounters{0, 2, 2}));
    (void)detector.evaluateBurst(true, kThreshold7);
    // Evaluation clears the counters of the other device too, so notches left there cannot join a
    // later burst.
    EXPECT_EQ(detector.counters(other), (WheelCounters{}));
    EXPECT_EQ(detector.counters(kMouse), (WheelCounters{}));
}

TEST(QueueWait, MessageTimeAgainstTheTickCountAtTheRead) {
    struct Case {
        std::uint32_t messageMs;
        std::uint32_t tickMs;
        std::int64_t waitedUs;
    };
    // The wait is the difference of the two counts modulo 2^32: 0x10 - 0xFFFFFFF0 is 0x20, so 32
    // ms across the wrap. A message time ahead of the read makes that difference huge, and it has
    // to come out as 0 rather than as a wait of weeks.
    for (auto [messageMs, tickMs, waitedUs] :
         std::array{Case{1000, 1000, 0}, Case{1000, 1300, 300000}, Case{1000, 1015, 15000},
                    // The 32-bit millisecond clock wraps after 49.7 days; a message time read as a negative
                    // LONG is the same clock.
                    Case{0xFFFFFFF0u, 0x10u, 32000}, Case{static_cast<std::uint32_t>(-5), 10, 15000},
                    // A message time after the read cannot be a wait.
                    Case{1300, 1000, 0}, Case{0x10u, 0xFFFFFFF0u, 0}}) {
        EXPECT_EQ(queueWaitUs(messageMs, tickMs), waitedUs) << messageMs << " read at " << tickMs;
    }
}

TEST(LaunchBound, TheFastestBurstOfAUsbWheel) {
    // Three notches in three reports 1 ms apart: 3 x 100000 x (2pi/24) / 2000 us, launched at 0.8 of it.
    EXPECT_DOUBLE_EQ(kFastestBurstRate, 39.26990816987241);
    EXPECT_DOUBLE_EQ(kMaxLaunchVelocity, 31.415926535897928);
}

// Wheel reports as the engine window hands them over: when each was read and when it happened; the burst is
// evaluated when the quiet timer expires after the last one. Each report counts at the time it happened; one
// that waited longer than 50 ms counts nowhere and ends the burst; a burst whose reports were not timed apart
// starts no run.
TEST(BurstTiming, ReportsCountWhenTheyHappened) {
    // The trailing members have defaults, so a case that gives two numbers means a fresh report of
    // one notch up whose time is known.
    struct Report {
        std::int64_t readUs;
        std::int64_t happenedUs;
        bool stale = false;
        std::int16_t delta = 120;
        bool known = true;
    };
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::optional<double> velocity;  // of the run, none: no run
        std::int64_t startUs = 0;
        bool untimed = false;
    };
    // The flick from 1000 to 17000 gives 3 x 26179.9 / 16000 = 4.909 and launches at 0.8 of it,
    // 3.927, however late it was read; its read times of 30000 to 30020 would give a rate near
    // 3927. In the case read out of order, the happened time 10000 is raised to 12000, level with
    // the report before it, so the burst counts as untimed. Two reports of two notches 1 ms apart
    // would launch at 83.8 and are held to the bound of 31.4.
    const Case cases[] = {
        {"a real fast flick, read as it came",
         {{1000, 1000}, {9000, 9000}, {17000, 17000}},
         3.926990816987241,
         17000},
        {"the same flick read together after a hold-up of 13 ms",
         {{30000, 1000}, {30010, 9000}, {30020, 17000}},
         3.926990816987241,
         17000},
        {"read at once, then 24.6 ms late, then 0.1 ms after it",
         {{1000, 1000}, {33600, 9000}, {33700, 17000}},
         3.926990816987241,
         17000},
        {"a slow scroll, 80 ms apart, read together after a stall of 300 ms",
         {{300000, 0, true}, {300010, 80000, true}, {300020, 160000, true}},
         std::nullopt},
        {"a fast flick read together after a stall of 300 ms",
         {{300000, 0, true}, {300010, 8000, true}, {300020, 16000, true}},
         std::nullopt},
        {"a fresh flick whose quiet timer had no chance before a stale report came",
         {{101000, 101000}, {109000, 109000}, {117000, 117000}, {117005, 0, true}},
         std::nullopt},
        {"a stale report, then a fresh flick: the flick is a burst of its own",
         {{300000, 0, true}, {310000, 310000}, {318000, 318000}, {326000, 326000}},
         3.926990816987241,
         326000},
        {"waited exactly 50 ms: not stale",
         {{1000, 1000}, {9000, 9000}, {67000, 17000}},
         3.926990816987241,
         17000},
        {"a microsecond more: stale", {{1000, 1000}, {9000, 9000}, {67001, 17000, true}}, std::nullopt},
        {"counted no earlier than the report read ahead of it",
         {{1000, 1000}, {12000, 12000}, {17000, 10000}},
         std::nullopt,
         0,
         true},
        {"the bound itself: three notches 1 ms apart, as fast as a USB wheel reports",
         {{1000, 1000}, {2000, 2000}, {3000, 3000}},
         31.415926535897928,
         3000},
        {"two reports of two notches 1 ms apart",
         {{1000, 1000, false, 240}, {2000, 2000, false, 240}},
         31.415926535897928,
         2000},
        {"three notches 10 us apart: reports that waited together, not a wheel",
         {{1000, 1000}, {1010, 1010}, {1020, 1020}},
         std::nullopt,
         0,
         true},
        {"two of them put at the same time",
         {{1000, 1000}, {30000, 9000}, {30010, 9000}},
         std::nullopt,
         0,
         true},
        {"one whose time is unknown",
         {{1000, 1000}, {9000, 9000}, {30000, 20000, false, 120, false}},
         std::nullopt,
         0,
         true},
        {"sub-notch reports between notches do not make a clump",
         {{1000, 1000}, {1100, 1100, false, 60}, {9000, 9000}, {9100, 9100, false, 60}, {17000, 17000}},
         3.926990816987241,
         17000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BurstDetector detector;
        for (const Report& r : c.reports) {
            const ReportResult result = detector.handleMouseReport(
                kMouse, wheel(r.delta), ReportTime{r.readUs, r.happenedUs, r.known}, kThreshold7);
            EXPECT_EQ(result.stale, r.stale) << r.readUs;
            // A stale report has closed the burst, so there is nothing left for the quiet timer to
            // evaluate.
            EXPECT_EQ(result.rearmQuietTimer, !r.stale) << r.readUs;
        }
        const BurstEvaluation e = detector.evaluateBurst(true, kThreshold7);
        EXPECT_EQ(e.untimed, c.untimed);
        // ASSERT rather than EXPECT, because the lines below dereference e.run whenever the case
        // expects a velocity.
        ASSERT_EQ(e.run.has_value(), c.velocity.has_value());
        if (c.velocity) {
            EXPECT_DOUBLE_EQ(e.run->velocity, *c.velocity);
            EXPECT_EQ(e.run->startUs, c.startUs);
            // The comparison adds 1 for the case of two double-notch reports, which counts 2 + 2 =
            // 4; the other runs come from exactly three notches, with sub-notch reports adding
            // none.
            EXPECT_EQ(e.notches, 3 + (c.reports.front().delta == 240));
        }
    }
}

TEST(BurstTiming, AnUntimedBurstIsToldOnlyWhereItWouldHaveBeenJudged) {
    struct Case {
        const char* what;
        int notches;
        bool enabled;
        bool untimed;
    };
    for (auto [what, notches, enabled, untimed] :
         {Case{"three notches", 3, true, true}, Case{"two notches: no run anyway", 2, true, false},
          Case{"hyper-scroll off", 3, false, false}}) {
        SCOPED_TRACE(what);
        BurstDetector detector;
        // All reports happened at 1000 and were read some 29 ms later, under the 50 ms limit. They
        // are therefore counted rather than stale, but have no time between them.
        for (int i = 0; i < notches; ++i)
            (void)detector.handleMouseReport(kMouse, wheel(120), ReportTime{30000 + i, 1000, true},
                                             kThreshold7);
        const BurstEvaluation e = detector.evaluateBurst(enabled, kThreshold7);
        EXPECT_EQ(e.untimed, untimed);
        EXPECT_FALSE(e.run);
        // The next burst starts timed again.
        for (std::int64_t t : {100000, 108000, 116000})
            (void)detector.handleMouseReport(kMouse, wheel(120), t, kThreshold7);
        // The untimed mark must end with its burst: these notches, 8 ms apart, give a rate of
        // 4.909 against the trigger of 1.82.
        EXPECT_TRUE(detector.evaluateBurst(true, kThreshold7).run);
    }
}

TEST(BurstTiming, WaitedOverTheStaleLimitTheThreeNotchesStartNothingAtAnyThreshold) {
    // The user sees the slow scroll the system delivered; the stale reports leave no trace for a later burst.
    BurstDetector detector;
    // The waits are 300, about 220 and about 140 ms, all over the limit. Judged by read time, the
    // three notches would lie 20 us apart and look like an extremely fast flick.
    for (auto [readUs, happenedUs] : std::array<std::pair<std::int64_t, std::int64_t>, 3>{
             {{300000, 0}, {300010, 80000}, {300020, 160000}}})
        (void)detector.handleMouseReport(kMouse, wheel(120), ReportTime{readUs, happenedUs, true},
                                         kThreshold0);
    EXPECT_FALSE(detector.burstOpen());
    EXPECT_EQ(detector.counters(kMouse), (WheelCounters{}));
    (void)detector.handleMouseReport(kMouse, wheel(60), 400000, kThreshold0);
    const BurstEvaluation e = detector.evaluateBurst(true, kThreshold0);
    EXPECT_EQ(e.notches, 0) << "a sub-notch burst after them is not evaluated with their count";
    EXPECT_FALSE(e.run);
}

TEST_F(BurstDetectorTest, StaleWheelReportStillStopsARunningRun) {
    auto run = startRun();
    const auto stop = detector.stopSignal(run.runId);
    (void)detector.handleMouseReport(kMouse, move(50, 0), ReportTime{600000, 60000, true}, kThreshold7);
    EXPECT_FALSE(stop.requested()) << "motion waits as it always did: only the stop distance counts";
    // The motion of 50 stays well under the distance of 285, so it is this wheel report that
    // raises the signal: being stale keeps its notch out of the count, not its touch from stopping
    // the run. The stop also clears the motion sums.
    EXPECT_TRUE(
        detector.handleMouseReport(kMouse, wheel(120), ReportTime{570000, 70000, true}, kThreshold7).stale);
    EXPECT_TRUE(stop.requested()) << "the wheel was touched, however long ago";
    EXPECT_EQ(detector.motionX(), 0);
}

TEST_F(BurstDetectorTest, EvaluationWithoutAnyDeviceClosesTheBurst) {
    // The quiet timer may expire before a report has named a device; the evaluation then has to
    // return zero notches without adding an entry under an empty name.
    auto e = detector.evaluateBurst(true, kThreshold0);
    EXPECT_EQ(e.notches, 0);
    EXPECT_FALSE(e.run);
    EXPECT_EQ(detector.deviceCount(), 0u) << "the lookup creates no entry";
}

}  // namespace
