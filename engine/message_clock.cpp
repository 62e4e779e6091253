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

std::int64_t MessageClock::stepUs() const noexcept {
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

ReportTime MessageClock::timeOf(std::uint32_t messageTimeMs, std::int64_t readUs) const noexcept {
    if (!any_ || current_.readings == 0) return {readUs, readUs, true};
    const std::int64_t step = stepUs();
    const std::int64_t from = stepStartUs(messageTimeMs);
    // On a fine clock the message time is the witness, read at once or late: the middle of its step, or the
    // read where that came earlier. Even a prompt read comes a little after the report happened, and reports
    // timed one way and the next the other would lie apart by that.
    if (step <= kFineStepUs) return {readUs, std::min(readUs, from + step / 2), true};
    // On a coarse one only a read within the report's own step (give or take the slack) says when it
    // happened; after that, it is known only to lie somewhere in its message's step.
    if (readUs < from + step + kPromptSlackUs) return {readUs, readUs, true};
    return {readUs, from + step, false};
}

}  // namespace kiv::engine
