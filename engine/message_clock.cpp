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
    const bool fine = step <= kFineStepUs;
    if (readUs < from + step + (fine ? 0 : kPromptSlackUs)) return {readUs, readUs, true};
    if (fine) return {readUs, from + step / 2, true};
    // Somewhere in its message's step, which ended before the read: the latest it can have happened.
    return {readUs, from + step, false};
}

}  // namespace kiv::engine
