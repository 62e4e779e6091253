// The tilt delivery's view and actions on Win32: each query and each action is one call of the system's.
#pragma once

#include <windows.h>

#include "tilt/window_view.h"

namespace kiv::tilt::win32 {

inline HWND toHwnd(WindowId window) noexcept {
    return reinterpret_cast<HWND>(window);
}
inline WindowId toWindowId(HWND window) noexcept {
    return reinterpret_cast<WindowId>(window);
}

class Win32WindowView final : public WindowView {
  public:
    Point cursorPos() override;
    WindowId windowAt(Point point) override;
    std::string_view className(WindowId window, ClassNameBuffer& buffer) override;
    WindowId parent(WindowId window) override;
    std::uint32_t style(WindowId window) override;
    Rect rect(WindowId window) override;
    ThreadId threadOf(WindowId window) override;
    ThreadId ownThread() override;
    bool joinInput(ThreadId thread) override;
    void leaveInput(ThreadId thread) override;
    WindowId focus() override;
    void forEachDescendant(WindowId window, DescendantVisitor& visitor) override;
};

// Posted and injected, never sent: a target that hangs cannot hold the engine up.
class Win32TiltActions final : public TiltActions {
  public:
    void postScroll(WindowId target, ScrollCode code, WindowId lParam, TiltRule rule) override;
    void tapKey(ArrowKey key, TiltRule rule) override;
};

}  // namespace kiv::tilt::win32
