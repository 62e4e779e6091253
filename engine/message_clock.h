// The system's message clock (the time stamped on every message and the tick count, in milliseconds) as the
// engine's clock sees it, so that a report read late can be put back at the time it happened.
#pragma once

#include <cstdint>

namespace kiv::engine {

// When a report happened, as far as the engine can tell.
struct ReportTime {
    std::int64_t readUs = 0;      // when the engine read it
    std::int64_t happenedUs = 0;  // when it happened: never after readUs
    bool known = true;            // false: it waited, and the message clock is too coarse to say how long
};

// The message clock in the engine clock's microseconds. Every message carries the tick count of the moment
// the system queued it; the tick count advances in steps (1 ms on some systems, the default timer tick of
// about 15.6 ms on Windows), and where each step begins on the engine's clock is learned from readings of the
// tick count taken between two readings of the engine clock. A reading whose two engine-clock readings lie
// far apart (the thread was taken off the processor between them) says too little and is left out.
//
// From the readings of the last 10 to 20 s (a flick brings about four: a user who only flicks, seldom, is
// served as well as one who moves the mouse, which brings hundreds) the clock knows where a tick value began
// (the earliest the readings allow, so never before it truly began) and how long a step lasts (the spread of
// the readings within their steps). Until it has seen enough readings it takes the coarsest step the systems
// have.
//
// The messages themselves tell as well: two messages whose times lie less than the finest coarse step apart
// (10 ms) come from a clock of milliseconds, whatever the readings show. That is what serves where the tick
// count is not the messages' clock: under Wine the tick count moves only as often as the system's server
// wakes (a reading can lag by many milliseconds on an idle or a busy machine), while the messages carry the
// input device's own millisecond times.
class MessageClock {
  public:
    static constexpr std::int64_t kCoarsestStepUs = 16000;  // the step assumed until readings tell
    static constexpr std::int64_t kFineStepUs = 2000;       // a step up to this times a late report
    static constexpr std::int64_t kReadingSlackUs = 200;    // a reading spread wider than this is left out
    static constexpr std::int64_t kPromptSlackUs = 1000;    // on a coarse clock, a read this far past a step
                                                            // still counts as prompt
    static constexpr std::int64_t kWindowUs = 10000000;     // readings are kept for two such windows
    static constexpr std::uint32_t kReadingsToTrust = 8;    // fewer readings leave the step at the coarsest
    static constexpr std::uint32_t kFinestCoarseStepMs = 10;   // messages closer than this: a 1 ms clock
    static constexpr std::int64_t kOtherClockSlackUs = 10000;  // how far the tick count may lie from the
                                                               // messages' own clock

    // One reading of the tick count, taken after the engine clock showed beforeUs and before it showed
    // afterUs.
    void observe(std::uint32_t tickMs, std::int64_t beforeUs, std::int64_t afterUs) noexcept;

    // When a report whose message carries messageTimeMs and that was read at readUs happened. Where the step
    // is fine, in the middle of what its message's step and its read leave. Where it is coarse, a report
    // read within the step of its own message time was read at once, and its read time is the best witness;
    // one read later happened at a time the clock cannot tell.
    // The report's own message time and read tell the clock where the messages' steps fall, too.
    ReportTime timeOf(std::uint32_t messageTimeMs, std::int64_t readUs) noexcept;

    // How long one step of the messages' clock lasts, as far as the messages and the readings tell.
    std::int64_t stepUs() const noexcept;

  private:
    struct Window {
        std::int64_t startUs = 0;
        std::uint32_t readings = 0;
        // Of every reading: its engine-clock reading less the tick count in microseconds, both ends.
        std::int64_t lowestAfter = 0;  // the latest any step can have begun, relative to its tick value
        std::int64_t highestBefore = 0;
        std::uint32_t messages = 0;  // reports timed, whose least lag from their message time follows
        std::int64_t lowestMessageLag = 0;
        std::uint32_t fineGaps = 0;  // messages that followed the one before by less than a coarse step
    };
    // The engine-clock time at which the tick count first showed messageTimeMs, relative to the latest
    // reading's tick count (the 32-bit count wraps every 49.7 days).
    std::int64_t stepStartUs(std::uint32_t messageTimeMs) const noexcept;
    std::int64_t readingsStepUs() const noexcept;  // the tick count's step, as its readings tell
    bool messagesShowAFineClock() const noexcept;

    bool any_ = false;
    bool anyMessage_ = false;
    std::uint32_t lastMessageMs_ = 0;
    std::uint32_t lastTickMs_ = 0;
    std::int64_t lastTickUnwrapped_ = 0;  // lastTickMs_ counted on from the first reading, never wrapping
    Window current_;
    Window previous_;
};

}  // namespace kiv::engine
