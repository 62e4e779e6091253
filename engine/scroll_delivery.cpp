/*
 * Posts a run's notches to one fixed window and decides at the end of each tick whether they are
 * injected as well. deliverNotch() posts and tallies, and endTick() passes the tally to the
 * lookout or to injectPending(), then clears it for the next tick.
 */
#include "scroll_delivery.h"

#include <array>

namespace kiv::engine {

bool isImmersiveWindowClass(std::u16string_view className) noexcept {
    static constexpr std::array<std::u16string_view, 5> kImmersiveClasses{
        u"ImmersiveLauncher", u"Web Platform Embedding", u"Windows.UI.Core.CoreWindow",
        u"ApplicationFrameWindow", u"TaskManagerWindow"};
    for (const auto name : kImmersiveClasses)
        if (className == name) return true;
    return false;
}

DeliveryTarget captureTarget(DeliveryPlatform& platform, ScreenPoint cursorAt) {
    const WindowRef window = platform.windowFromPoint(cursorAt);
    // The window has to be found first, from the engine's own coordinates, because the conversion
    // depends on which window will read the point.
    const ScreenPoint seen = platform.pointSeenBy(window, cursorAt);
    return {window, pointParam(seen.x, seen.y)};
}

bool CursorWindowLook::immersiveUnderCursor(DeliveryPlatform& platform) {
    const WindowRef under = platform.windowFromPoint(platform.cursorPos());
    // classKnown_ covers the first look: a window of 0 would equal the initial classWindow_ and
    // pass as already read.
    if (!classKnown_ || under != classWindow_) {
        char16_t buffer[kMaxClassName + 1] = {};
        classImmersive_ = isImmersiveWindowClass(platform.className(under, buffer));
        classWindow_ = under;
        classKnown_ = true;
    }
    return classImmersive_;
}

void injectPending(DeliveryPlatform& platform, CursorWindowLook& look, const PendingInjections& pending) {
    if (pending.empty() || !look.immersiveUnderCursor(platform)) return;
    // The tally keeps no order between directions, so a mixed tick injects its up notches first.
    for (std::int32_t i = 0; i < pending.up; ++i) platform.injectWheel(notchDelta(WheelDirection::Up));
    for (std::int32_t i = 0; i < pending.down; ++i) platform.injectWheel(notchDelta(WheelDirection::Down));
}

void RunDelivery::deliverNotch(WheelDirection direction, std::uint32_t keyState) {
    // The posted message always goes to the captured window; the injection follows the cursor.
    platform_.postWheel(target_.window, wheelWParam(notchDelta(direction), keyState), target_.pointParam);
    tick_.add(direction, 1);
}

void RunDelivery::endTick() {
    if (tick_.empty()) return;
    if (lookout_)
        lookout_->notchesPosted(tick_);
    else
        injectPending(platform_, look_, tick_);
    tick_ = {};
}

}  // namespace kiv::engine
