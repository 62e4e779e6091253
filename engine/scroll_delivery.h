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

// Captured once at a run's start, from the cursor's place then, and used for all of its notches. The point
// goes to the window in its own coordinates: the system converts the wheel input it delivers itself for each
// window, but not a posted message.
DeliveryTarget captureTarget(DeliveryPlatform& platform, ScreenPoint cursorAt);

// The window under the cursor, and whether it is a shell or app-host window. Its class is read again only
// when another window is under the cursor: a window keeps its class for its life.
class CursorWindowLook {
  public:
    bool immersiveUnderCursor(DeliveryPlatform& platform);

  private:
    bool classKnown_ = false;
    WindowRef classWindow_ = 0;  // the window whose class was read last
    bool classImmersive_ = false;
};

// Notches that have been posted and wait for the look at the cursor that decides their injection.
struct PendingInjections {
    std::int32_t up = 0;
    std::int32_t down = 0;

    void add(WheelDirection direction, std::int32_t notches) noexcept {
        (direction == WheelDirection::Up ? up : down) += notches;
    }
    bool empty() const noexcept { return up == 0 && down == 0; }
};

// One look at the window under the cursor for all of pending: where that window is a shell or app-host
// window, one injected wheel event per notch, of the notch's delta. Nothing is looked at for no notches.
void injectPending(DeliveryPlatform& platform, CursorWindowLook& look, const PendingInjections& pending);

// Takes the notches a run's worker has posted in a tick and injects them on a thread of its own, so that the
// worker never waits for the look at the cursor.
class InjectionLookout {
  public:
    virtual ~InjectionLookout() = default;
    virtual void notchesPosted(const PendingInjections& notches) noexcept = 0;
};

// A run's delivery, notch by notch. Every notch is posted at once to the window captured at the run's start,
// with the Ctrl state of that moment. Where the window under the cursor is a shell or app-host window, each
// notch is also injected as a real wheel event; that window is looked at once per tick, after the tick's
// posts, for all of its notches: they follow each other within microseconds, while each look asks other
// processes (under Wine the cursor read can wait many milliseconds for the X server), which done per notch
// held up the run's beat. With a lookout, the look and the injections are its thread's work, and the tick
// only hands over its notches.
class RunDelivery {
  public:
    // Looks at the cursor on the run's own thread.
    RunDelivery(DeliveryPlatform& platform, const DeliveryTarget& target) noexcept
        : platform_(platform), target_(target) {}
    RunDelivery(DeliveryPlatform& platform, const DeliveryTarget& target, InjectionLookout& lookout) noexcept
        : platform_(platform), target_(target), lookout_(&lookout) {}

    void deliverNotch(WheelDirection direction, std::uint32_t keyState);
    // The tick's notches are out: their injection is decided now.
    void endTick();

  private:
    DeliveryPlatform& platform_;
    const DeliveryTarget target_;
    InjectionLookout* lookout_ = nullptr;
    CursorWindowLook look_;
    PendingInjections tick_;  // the notches this tick has posted
};

}  // namespace kiv::engine
