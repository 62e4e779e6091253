// The window-system calls of scroll delivery: cursor, window under it, its class, the posted and injected
// wheel.
#pragma once

#include "engine/scroll_delivery.h"

namespace kiv::engine::win32 {

class Win32Delivery final : public DeliveryPlatform {
  public:
    ScreenPoint cursorPos() override;
    WindowRef windowFromPoint(ScreenPoint point) override;
    ScreenPoint pointSeenBy(WindowRef window, ScreenPoint point) override;
    std::u16string_view className(WindowRef window, char16_t (&buffer)[kMaxClassName + 1]) override;
    void postWheel(WindowRef window, std::uint32_t wParam, std::uint32_t lParam) override;
    void injectWheel(std::int32_t delta) override;
};

}  // namespace kiv::engine::win32
