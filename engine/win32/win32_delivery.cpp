#include "win32_delivery.h"

#include <windows.h>

namespace kiv::engine::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "class names are read as UTF-16");

namespace {
HWND toHwnd(WindowRef window) noexcept {
    return reinterpret_cast<HWND>(window);
}
}  // namespace

ScreenPoint Win32Delivery::cursorPos() {
    POINT at{};
    // A failed read leaves (0, 0): the window there gets the notch, as the system has no better answer.
    GetCursorPos(&at);
    return {at.x, at.y};
}

WindowRef Win32Delivery::windowFromPoint(ScreenPoint point) {
    return reinterpret_cast<WindowRef>(WindowFromPoint(POINT{point.x, point.y}));
}

ScreenPoint Win32Delivery::pointSeenBy(WindowRef window, ScreenPoint point) {
    // The engine reads the cursor in physical pixels; a window that is not DPI aware on a scaled monitor
    // works in scaled ones, and a posted message is not converted for it.
    POINT seen{point.x, point.y};
    if (!window || !PhysicalToLogicalPointForPerMonitorDPI(toHwnd(window), &seen)) return point;
    return {seen.x, seen.y};
}

std::u16string_view Win32Delivery::className(WindowRef window, char16_t (&buffer)[kMaxClassName + 1]) {
    if (!window) return {};
    const int length = GetClassNameW(toHwnd(window), reinterpret_cast<wchar_t*>(buffer),
                                     static_cast<int>(kMaxClassName + 1));
    if (length <= 0) return {};
    return {buffer, static_cast<std::size_t>(length)};
}

void Win32Delivery::postWheel(WindowRef window, std::uint32_t wParam, std::uint32_t lParam) {
    // Posted, never sent: a hung target must not hold up the run. The point travels as the system packs it, a
    // 32-bit value widened with its sign.
    PostMessageA(toHwnd(window), WM_MOUSEWHEEL, static_cast<WPARAM>(wParam),
                 static_cast<LPARAM>(static_cast<LONG>(lParam)));
}

void Win32Delivery::injectWheel(std::int32_t delta) {
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(delta), 0);
}

}  // namespace kiv::engine::win32
