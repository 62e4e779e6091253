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

DeliveryTarget captureTarget(DeliveryPlatform& platform) {
    const ScreenPoint at = platform.cursorPos();
    const WindowRef window = platform.windowFromPoint(at);
    const ScreenPoint seen = platform.pointSeenBy(window, at);
    return {window, pointParam(seen.x, seen.y)};
}

void deliverNotch(DeliveryPlatform& platform, const DeliveryTarget& target, WheelDirection direction,
                  std::uint32_t keyState) {
    const std::int32_t delta = notchDelta(direction);
    platform.postWheel(target.window, wheelWParam(delta, keyState), target.pointParam);

    // The posted message always goes to the captured window; the injection follows the cursor.
    char16_t buffer[kMaxClassName + 1] = {};
    const WindowRef under = platform.windowFromPoint(platform.cursorPos());
    if (isImmersiveWindowClass(platform.className(under, buffer))) platform.injectWheel(delta);
}

}  // namespace kiv::engine
