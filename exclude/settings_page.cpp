/*
 * Keeps one copy of the settings in shown_ and carries it between the store and the page. load
 * fills the copy and belongs before the edits, because moveSlider compares with it to decide
 * whether to write at all. An edit changes the copy first and the store second, so the page shows
 * the new state even when the write is refused.
 */
#include "settings_page.h"

#include <algorithm>

#include "common/settings_values.h"

namespace kiv::exclude {

namespace {

// Indexed by the number of the Slider, so the order has to stay that of the enum: threshold,
// speed, stop.
constexpr int kDefaults[] = {common::kDefaultThreshold, common::kDefaultSpeed, common::kDefaultStop};

}  // namespace

std::wstring_view valueOf(Slider slider) noexcept {
    switch (slider) {
        case Slider::speed:
            return common::kSpeedValue;
        case Slider::stop:
            return common::kStopValue;
        case Slider::threshold:
            break;
    }
    return common::kThresholdValue;
}

bool SettingsPage::load() {
    if (!store_.exists(common::kEnabledValue)) {
        bool written = true;
        // The write stands before the && so that one refusal does not skip the values after it.
        for (const auto& [name, value] : common::kFirstValues) written = store_.write(name, value) && written;
        shown_ = ShownSettings{};
        return written;
    }
    shown_.on = common::shownOn(store_.read(common::kEnabledValue).value_or(common::kSwitchedOn));
    for (Slider slider : kSliders) {
        const auto i = static_cast<std::size_t>(slider);
        const auto stored = store_.read(valueOf(slider));
        shown_.positions[i] = stored ? common::shownPosition(*stored) : kDefaults[i];
    }
    return true;
}

bool SettingsPage::switchTo(bool on) {
    shown_.on = on;
    return store_.write(common::kEnabledValue, on ? common::kSwitchedOn : common::kSwitchedOff);
}

bool SettingsPage::moveSlider(Slider slider, int position) {
    const int clamped = std::clamp(position, common::kPositionMin, common::kPositionMax);
    int& shown = shown_.positions[static_cast<std::size_t>(slider)];
    if (shown == clamped) return true;
    shown = clamped;
    return store_.write(valueOf(slider), static_cast<std::uint32_t>(clamped));
}

bool SettingsPage::reset() {
    bool written = true;
    for (Slider slider : {Slider::stop, Slider::speed, Slider::threshold})
        written = moveSlider(slider, kDefaults[static_cast<std::size_t>(slider)]) && written;
    return written;
}

}  // namespace kiv::exclude
