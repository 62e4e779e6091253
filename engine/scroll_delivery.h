// Turns each notch of a run into a wheel message for the window that was under the cursor at the run's start.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine_types.h"

namespace kiv::engine {

inline constexpr std::uint32_t kMkControl = 0x0008;     // MK_CONTROL
inline constexpr std::uint16_t kCtrlMakeCode = 0x1D;    // the Ctrl scan code
inline constexpr std::uint32_t kWmMouseWheel = 0x020A;  // WM_MOUSEWHEEL
inline constexpr std::size_t kMaxClassName = 256;       // window class names are at most 256 characters

// The key-state word of every posted wheel message: written by the UI thread from raw keyboard reports, read
// by run workers for every notch, so it is one atomic word.
class KeyState {
  public:
    // A Ctrl report without flags (key down, no prefix) sets MK_CONTROL; any other Ctrl report clears it,
    // so the extended Ctrl key clears it on press as on release.
    void handleKeyboardReport(std::uint16_t makeCode, std::uint16_t flags) noexcept {
        if (makeCode != kCtrlMakeCode) return;
        bits_.store(flags == 0 ? kMkControl : 0u, std::memory_order_relaxed);
    }
    std::uint32_t load() const noexcept { return bits_.load(std::memory_order_relaxed); }

  private:
    std::atomic<std::uint32_t> bits_{0};
};

constexpr std::int32_t notchDelta(WheelDirection direction) noexcept {
    return direction == WheelDirection::Up ? kUnitsPerNotch : -kUnitsPerNotch;
}

// WM_MOUSEWHEEL's wParam: the delta as a signed 16-bit number in the high word, the key state in the low
// word.
constexpr std::uint32_t wheelWParam(std::int32_t delta, std::uint32_t keyState) noexcept {
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16) | (keyState & 0xFFFFu);
}

// A screen point packed as WM_MOUSEWHEEL's lParam: y in the high 16 bits, the low 16 bits of x in the low.
constexpr std::uint32_t pointParam(std::int32_t x, std::int32_t y) noexcept {
    return (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu);
}

// The shell and app-host windows that only scroll by real wheel input: whole, case-sensitive names.
bool isImmersiveWindowClass(std::u16string_view className) noexcept;

using WindowRef = std::uintptr_t;  // a window handle, as the platform hands it out

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct DeliveryTarget {
    WindowRef window = 0;
    std::uint32_t pointParam = 0;  // the cursor at the run's start, as the window sees the screen
};

// The window-system calls that delivery makes, as a run's worker sees them.
class DeliveryPlatform {
  public:
    virtual ~DeliveryPlatform() = default;
    virtual ScreenPoint cursorPos() = 0;
    virtual WindowRef windowFromPoint(ScreenPoint point) = 0;
    // A point of the screen, as read by the engine (which is DPI aware), in the coordinates window sees: a
    // window that is not DPI aware on a scaled monitor sees the screen scaled. The point itself where
    // window sees the screen as it is, or where the conversion fails.
    virtual ScreenPoint pointSeenBy(WindowRef window, ScreenPoint point) = 0;
    // Writes the class name of window into buffer and returns the part written; empty when it cannot be read.
    virtual std::u16string_view className(WindowRef window, char16_t (&buffer)[kMaxClassName + 1]) = 0;
    virtual void postWheel(WindowRef window, std::uint32_t wParam, std::uint32_t lParam) = 0;
    virtual void injectWheel(std::int32_t delta) = 0;
};

// Captured once at a run's start and used for all of its notches. The point goes to the window in its own
// coordinates: the system converts the wheel input it delivers itself for each window, but not a posted
// message.
DeliveryTarget captureTarget(DeliveryPlatform& platform);

// Posts one notch to the captured window and, when the window now under the cursor is a shell or app-host
// window, also injects a real wheel event of the same delta.
void deliverNotch(DeliveryPlatform& platform, const DeliveryTarget& target, WheelDirection direction,
                  std::uint32_t keyState);

}  // namespace kiv::engine
