#include "message_clock.h"

#include <algorithm>

namespace kiv::engine {

void MessageClock::observe(std::uint32_t tickMs, std::int64_t beforeUs, std::int64_t afterUs) noexcept {
    // The tick count is followed from reading to reading, so that its wrap changes nothing.
    lastTickUnwrapped_ = any_ ? lastTickUnwrapped_ + static_cast<std::int32_t>(tickMs - lastTickMs_) : tickMs;
    lastTickMs_ = tickMs;
    any_ = true;
    if (afterUs < beforeUs || afterUs - beforeUs > kReadingSlackUs) return;

    if (current_.readings > 0 && beforeUs - current_.startUs >= kWindowUs) {
        previous_ = current_;
        current_ = Window{};
    }
    const std::int64_t tickUs = lastTickUnwrapped_ * 1000;
    if (current_.readings == 0) {
        current_ = {beforeUs, 0, afterUs - tickUs, beforeUs - tickUs};
    } else {
        current_.lowestAfter = std::min(current_.lowestAfter, afterUs - tickUs);
        current_.highestBefore = std::max(current_.highestBefore, beforeUs - tickUs);
    }
    ++current_.readings;
}

std::int64_t MessageClock::stepStartUs(std::uint32_t messageTimeMs) const noexcept {
    std::int64_t lowestAfter = current_.lowestAfter;
    if (previous_.readings > 0) lowestAfter = std::min(lowestAfter, previous_.lowestAfter);
    const std::int64_t tick = lastTickUnwrapped_ + static_cast<std::int32_t>(messageTimeMs - lastTickMs_);
    return tick * 1000 + lowestAfter;
}

bool MessageClock::messagesShowAFineClock() const noexcept {
    return current_.fineGaps + previous_.fineGaps > 0;
}

std::int64_t MessageClock::readingsStepUs() const noexcept {
    if (current_.readings + previous_.readings < kReadingsToTrust || current_.readings == 0)
        return kCoarsestStepUs;
    std::int64_t lowestAfter = current_.lowestAfter, highestBefore = current_.highestBefore;
    if (previous_.readings > 0) {
        lowestAfter = std::min(lowestAfter, previous_.lowestAfter);
        highestBefore = std::max(highestBefore, previous_.highestBefore);
    }
    // A clock of milliseconds never steps by less than one.
    return std::max<std::int64_t>(highestBefore - lowestAfter, 1000);
}

std::int64_t MessageClock::stepUs() const noexcept {
    return messagesShowAFineClock() ? 1000 : readingsStepUs();
}

ReportTime MessageClock::timeOf(std::uint32_t messageTimeMs, std::int64_t readUs) noexcept {
    const auto gapMs = static_cast<std::int32_t>(messageTimeMs - lastMessageMs_);
    const bool fineGap = anyMessage_ && gapMs > 0 && gapMs < static_cast<std::int32_t>(kFinestCoarseStepMs);
    anyMessage_ = true;
    lastMessageMs_ = messageTimeMs;
    if (!any_ || current_.readings == 0) return {readUs, readUs, true};
    if (fineGap) ++current_.fineGaps;
    const std::int64_t tick = lastTickUnwrapped_ + static_cast<std::int32_t>(messageTimeMs - lastTickMs_);
    // How long after its message time the report was read, as the message clock's milliseconds fall on the
    // engine's clock: the least of these lies at the start of a message's step.
    const std::int64_t lag = readUs - tick * 1000;
    current_.lowestMessageLag = current_.messages == 0 ? lag : std::min(current_.lowestMessageLag, lag);
    ++current_.messages;

    const std::int64_t readingsStep = readingsStepUs();
    const bool readingsFine = readingsStep <= kFineStepUs;
    if (readingsFine || messagesShowAFineClock()) {
        // On a fine clock a report happened within its message's step; the messages' own times may stand on
        // a grid of their own (the time the system took from its input device), so the step's place comes
        // from the reports read at once: the least time any report came after the start of its message's
        // step. Where no report was read at once lately, the tick count's own steps bound a report, give or
        // take one. Where the messages show a clock of milliseconds, its step is one, and where the tick
        // count does not step finely too it may be some other clock (under Wine the messages carry the input
        // device's times, put behind the tick count whenever that lags): then it bounds a report only as far
        // as the two clocks can lie apart.
        //
        // A report counts at the middle of what its step and its read leave: from the step's start (as long
        // after it as the reports read at once came) to the step's end or its read, whichever is sooner.
        // Its read alone is no finer witness than that: a thread that wakes for the first report of a burst
        // reads it up to 2 ms later than the next ones, which made a 16 ms flick's span up to 1 ms short
        // (6% faster, 11% more notches), while reports of one burst sit at much the same place in their
        // steps, so the middles keep their spacing. A read before the step's start (a message stamped late)
        // is the one witness.
        const bool messagesFine = messagesShowAFineClock();
        const std::int64_t step = messagesFine ? 1000 : readingsStep;
        std::int64_t lowestLag = current_.lowestMessageLag;
        if (previous_.messages > 0) lowestLag = std::min(lowestLag, previous_.lowestMessageLag);
        const std::int64_t slack = messagesFine && !readingsFine ? kOtherClockSlackUs : 0;
        const std::int64_t stepBegan = std::min(
            tick * 1000 + lowestLag, stepStartUs(messageTimeMs) + std::max(step, readingsStep) + slack);
        const std::int64_t latest = std::min(readUs, stepBegan + step);
        return {readUs, latest < stepBegan ? readUs : stepBegan + (latest - stepBegan) / 2, true};
    }
    // On a coarse one only a read within the report's own step (give or take the slack) says when it
    // happened; after that, it is known only to lie somewhere in its message's step.
    const std::int64_t from = stepStartUs(messageTimeMs);
    if (readUs < from + readingsStep + kPromptSlackUs) return {readUs, readUs, true};
    return {readUs, from + readingsStep, false};
}

}  // namespace kiv::engine
