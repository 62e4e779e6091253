#include "engine/message_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace kiv::engine;

namespace {

// A system's tick count: it shows the milliseconds since its start, but advances only once per step of its
// timer, which began phaseUs before the engine's clock started.
struct TickCount {
    std::int64_t stepUs;
    std::int64_t phaseUs;
    std::uint32_t startMs = 0;

    std::uint32_t at(std::int64_t engineUs) const {
        const std::int64_t sinceStart = engineUs + phaseUs;
        const std::int64_t stepBegan = sinceStart / stepUs * stepUs;
        return startMs + static_cast<std::uint32_t>(stepBegan / 1000);
    }
};

// Readings as the engine window takes them with its messages, every 3.7 ms, each between two engine-clock
// readings 20 us apart; each message a report of the mouse's motion, read 30 us after it happened.
void readFor(MessageClock& clock, const TickCount& ticks, std::int64_t fromUs, std::int64_t untilUs) {
    for (std::int64_t t = fromUs; t < untilUs; t += 3700) {
        clock.observe(ticks.at(t + 40), t + 30, t + 50);
        (void)clock.timeOf(ticks.at(t), t + 30);
    }
}

TEST(MessageClock, LearnsTheStepOfTheTickCount) {
    struct Case {
        const char* what;
        std::int64_t stepUs;
        std::int64_t lowest;
        std::int64_t highest;
    };
    for (auto [what, stepUs, lowest, highest] :
         {Case{"a millisecond clock", 1000, 1000, 1000}, Case{"the default timer tick", 15625, 14500, 16625},
          Case{"a 10 ms tick", 10000, 9000, 10000}}) {
        SCOPED_TRACE(what);
        MessageClock clock;
        EXPECT_EQ(clock.stepUs(), 16000) << "the coarsest step until readings tell";
        const TickCount ticks{stepUs, 123456};
        readFor(clock, ticks, 0, 1000000);
        EXPECT_GE(clock.stepUs(), lowest);
        EXPECT_LE(clock.stepUs(), highest);
    }
}

TEST(MessageClock, TooFewOrUnsteadyReadingsLeaveTheStepCoarse) {
    MessageClock clock;
    const TickCount ticks{1000, 0};
    for (int i = 0; i < 7; ++i) clock.observe(ticks.at(i * 3700), i * 3700, i * 3700 + 20);
    EXPECT_EQ(clock.stepUs(), 16000) << "7 readings";
    // Readings taken while the thread was off the processor between the two clock readings say nothing.
    MessageClock unsteady;
    for (int i = 0; i < 100; ++i) unsteady.observe(ticks.at(i * 3700), i * 3700, i * 3700 + 500);
    EXPECT_EQ(unsteady.stepUs(), 16000);
}

// When a report happened, from its message time and its read. The message clock steps by 1 ms, or by the
// default timer tick; readings and reports read at once every 3.7 ms came before.
TEST(MessageClock, AReportReadLateHappenedWithinItsMessagesStep) {
    struct Case {
        const char* what;
        std::int64_t stepUs;
        std::int64_t happenedUs;
        std::int64_t readUs;
        bool known;
        std::int64_t lowest;  // the time the clock gives lies in [lowest, highest]
        std::int64_t highest;
    };
    for (const Case& c : {
             // On a 1 ms clock a report counts at the middle of what its step and its read leave: from the
             // step's start, as long after it as the reports read at once came (30 us), to its read or the
             // step's end (1001030), whichever is sooner.
             Case{"read at once, 1 ms clock", 1000, 1000300, 1000340, true, 1000185, 1000185},
             Case{"read within its step, a little late", 1000, 1000700, 1000900, true, 1000465, 1000465},
             Case{"read 2.4 ms after its step ended", 1000, 1000700, 1003400, true, 1000530, 1000530},
             Case{"read 12 ms late, 1 ms clock", 1000, 1000300, 1012300, true, 1000530, 1000530},
             Case{"read 300 ms late, 1 ms clock", 1000, 1000300, 1300300, true, 1000530, 1000530},
             Case{"read at once, 15.6 ms clock", 15625, 1000300, 1000340, true, 1000340, 1000340},
             Case{"read 3 ms late, still within its step", 15625, 1000300, 1003300, true, 1003300, 1003300},
             Case{"read 30 ms late, 15.6 ms clock: unknown", 15625, 1000300, 1030300, false, 1000300,
                  1030300},
         }) {
        SCOPED_TRACE(c.what);
        MessageClock clock;
        const TickCount ticks{c.stepUs, 0};
        readFor(clock, ticks, 0, c.happenedUs);
        // The reading taken with the report itself.
        clock.observe(ticks.at(c.readUs), c.readUs - 20, c.readUs);
        const ReportTime t = clock.timeOf(ticks.at(c.happenedUs), c.readUs);
        EXPECT_EQ(t.readUs, c.readUs);
        EXPECT_EQ(t.known, c.known);
        EXPECT_GE(t.happenedUs, c.lowest);
        EXPECT_LE(t.happenedUs, c.highest);
        EXPECT_LE(t.happenedUs, c.readUs);
    }
}

// A flick's three reports 8 ms apart on a 1 ms clock, at one place in their steps, read later than the
// reports read at once by a few hundred microseconds to 1.8 ms (a thread that wakes for the first report of a
// burst reads it latest): the span between the first and the last report, which sets the launch, stays
// within 0.35 ms of the true 16 ms (a span 1 ms short gives 11% more notches).
TEST(MessageClock, ReportsReadALittleLateKeepTheirBurstsSpan) {
    struct Case {
        const char* what;
        std::int64_t lateUs[3];
    };
    for (const std::int64_t phase : {100, 500, 900}) {
        for (const Case& c :
             {Case{"all read at once", {50, 50, 50}}, Case{"the first read latest", {1300, 800, 460}},
              Case{"the last read latest", {300, 500, 1800}},
              Case{"the middle one read 5 ms late", {200, 5000, 200}}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(phase) + " us into the step");
            MessageClock clock;
            const TickCount ticks{1000, 0};
            readFor(clock, ticks, 0, 1000000);
            std::int64_t happened[3];
            for (int i = 0; i < 3; ++i) {
                const std::int64_t at = 1000000 + phase + i * 8000, read = at + 30 + c.lateUs[i];
                clock.observe(ticks.at(read), read - 20, read);
                const ReportTime t = clock.timeOf(ticks.at(at), read);
                ASSERT_TRUE(t.known);
                ASSERT_LE(t.happenedUs, read);
                happened[i] = t.happenedUs;
            }
            EXPECT_NEAR(static_cast<double>(happened[2] - happened[0]), 16000.0, 350.0);
            EXPECT_NEAR(static_cast<double>(happened[1] - happened[0]), 8000.0, 350.0);
        }
    }
}

// Under Wine the tick count moves only when the system's server wakes, so a reading of it can lag by
// milliseconds (here the server wakes every 3 to 23 ms); the messages carry the input device's own
// millisecond times, set off against the tick count once.
struct WineClocks {
    std::uint32_t tickCount(std::int64_t engineUs) const {
        std::int64_t woke = 0;
        for (std::int64_t gap = 3000; woke + gap <= engineUs; gap = gap % 23000 + 5000) woke += gap;
        return static_cast<std::uint32_t>(woke / 1000);
    }
    static std::uint32_t messageTime(std::int64_t happenedUs) {
        return static_cast<std::uint32_t>(happenedUs / 1000) - 7u;
    }
};

TEST(MessageClock, MessagesOnAMillisecondClockTimeReportsWhateverTheTickCountShows) {
    struct Case {
        const char* what;
        std::int64_t happenedUs;
        std::int64_t readUs;
        std::int64_t
            counted;  // the middle of its step (from 1000030, the least lag of the motion) to its read
    };
    for (const Case& c :
         {Case{"read at once", 1000300, 1000340, 1000185}, Case{"read 12 ms late", 1000300, 1012300, 1000530},
          Case{"read 300 ms late", 1000300, 1300300, 1000530}}) {
        SCOPED_TRACE(c.what);
        MessageClock clock;
        WineClocks wine;
        for (std::int64_t t = 0; t < c.happenedUs; t += 3700) {
            clock.observe(wine.tickCount(t + 40), t + 30, t + 50);
            (void)clock.timeOf(wine.messageTime(t), t + 30);
        }
        EXPECT_EQ(clock.stepUs(), 1000);
        clock.observe(wine.tickCount(c.readUs), c.readUs - 20, c.readUs);
        const ReportTime t = clock.timeOf(wine.messageTime(c.happenedUs), c.readUs);
        EXPECT_TRUE(t.known);
        EXPECT_EQ(t.happenedUs, c.counted);
    }
}

TEST(MessageClock, ReportsThatOnlyEverWaitedAreBoundByTheTickCount) {
    // The engine was held from its start: every report it has seen waited 120 ms. The messages still show a
    // clock of milliseconds, but no report read at once tells where their steps fall; the tick count bounds
    // them, as coarse as its readings look and as far as it can lie from the messages' clock, so that a
    // report that waited stays one that waited.
    MessageClock clock;
    WineClocks wine;
    ReportTime t;
    for (std::int64_t happened = 0; happened < 1000000; happened += 8000) {
        const std::int64_t read = happened + 120000;
        clock.observe(wine.tickCount(read), read - 20, read);
        t = clock.timeOf(wine.messageTime(happened), read);
    }
    EXPECT_EQ(clock.stepUs(), 1000);
    EXPECT_TRUE(t.known);
    // More than 50 ms: the engine takes it for stale.
    EXPECT_GT(t.readUs - t.happenedUs, 50000);
}

TEST(MessageClock, TheTickCountsWrapChangesNothing) {
    // 49.7 days after the system's start the 32-bit count wraps; readings on both sides of it.
    MessageClock clock;
    const TickCount ticks{1000, 0, 0xFFFFFFFFu - 400};
    readFor(clock, ticks, 0, 1000000);
    ASSERT_LT(ticks.at(1000000), 1000u) << "the count has wrapped";
    const ReportTime t = clock.timeOf(ticks.at(300300), 1000000);
    EXPECT_TRUE(t.known);
    EXPECT_GE(t.happenedUs, 300000);
    EXPECT_LE(t.happenedUs, 300550);
}

TEST(MessageClock, WithoutReadingsAReportCountsWhenItWasRead) {
    MessageClock clock;
    const ReportTime t = clock.timeOf(5, 777);
    EXPECT_EQ(t.happenedUs, 777);
    EXPECT_TRUE(t.known);
}

}  // namespace
