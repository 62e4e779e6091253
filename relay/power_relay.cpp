/*
 * Filters power events and passes them on as posted messages, and answers the cancel command,
 * reaching the system only through RelayPlatform. The only state is the notification registration,
 * taken in onInitDialog and given back in onDestroy.
 */
#include "power_relay.h"

namespace kiv::relay {

std::optional<PostedMessage> forwardedEvent(std::uintptr_t eventCode, std::intptr_t eventData) noexcept {
    switch (eventCode) {
        case kSuspend:
        case kResumeSuspend:
        case kResumeAutomatic:
            return PostedMessage{kPowerBroadcast, eventCode, eventData};
        default:
            return std::nullopt;
    }
}

bool needsHiding(const Placement& placement) noexcept {
    return placement != kHiddenPlacement;
}

bool PowerRelay::mayStart() {
    return !platform_.relayWindowExists();
}

void PowerRelay::onInitDialog() {
    // A repeated call must not overwrite the held id, which onDestroy needs.
    if (registration_) return;
    registration_ = platform_.registerSuspendResume();
}

void PowerRelay::onPowerBroadcast(std::uintptr_t eventCode, std::intptr_t eventData) {
    const auto message = forwardedEvent(eventCode, eventData);
    if (!message) return;
    // Without a target the event is dropped, not queued.
    if (const auto target = platform_.findTarget()) platform_.post(*target, *message);
}

void PowerRelay::onCancelCommand() {
    if (const auto target = platform_.findTarget())
        platform_.post(*target, kCancelNotice);
    else
        platform_.showNotFound();
}

void PowerRelay::onDestroy() {
    if (!registration_) return;
    platform_.unregisterSuspendResume(*registration_);
    // Emptied so that a second onDestroy releases nothing.
    registration_.reset();
}

}  // namespace kiv::relay
