/*
 * Answers the delivery's queries and carries out its actions through direct Win32 calls, keeping
 * no state between them. Failures come back as neutral values such as no window, an empty name or
 * a zero rectangle, so callers need no error codes. joinInput, focus and leaveInput belong
 * together, in that order and on one thread.
 */
#include "win32_window_view.h"

#include <exception>

namespace kiv::tilt::win32 {

Point Win32WindowView::cursorPos() {
    POINT at{};
    GetCursorPos(&at);
    return {at.x, at.y};
}

WindowId Win32WindowView::windowAt(Point point) {
    return toWindowId(WindowFromPoint(POINT{point.x, point.y}));
}

std::string_view Win32WindowView::className(WindowId window, ClassNameBuffer& buffer) {
    if (window == kNoWindow) return {};
    const int length = GetClassNameA(toHwnd(window), buffer.data(), static_cast<int>(buffer.size()));
    return length > 0 ? std::string_view(buffer.data(), static_cast<std::size_t>(length))
                      : std::string_view();
}

// For a top-level popup GetParent gives the owner instead of a parent, so a chain of parents can
// pass through owners.
WindowId Win32WindowView::parent(WindowId window) {
    return toWindowId(GetParent(toHwnd(window)));
}

// A failed call gives 0, which reads as a window without WS_HSCROLL.
std::uint32_t Win32WindowView::style(WindowId window) {
    return static_cast<std::uint32_t>(GetWindowLongA(toHwnd(window), GWL_STYLE));
}

Rect Win32WindowView::rect(WindowId window) {
    RECT r{};
    if (!GetWindowRect(toHwnd(window), &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

ThreadId Win32WindowView::threadOf(WindowId window) {
    return GetWindowThreadProcessId(toHwnd(window), nullptr);
}

ThreadId Win32WindowView::ownThread() {
    return GetCurrentThreadId();
}

// Fails for the calling thread itself and for a thread without a message queue. Only a join that
// succeeded needs leaveInput.
bool Win32WindowView::joinInput(ThreadId thread) {
    return AttachThreadInput(GetCurrentThreadId(), thread, TRUE) != FALSE;
}

void Win32WindowView::leaveInput(ThreadId thread) {
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
}

WindowId Win32WindowView::focus() {
    return toWindowId(GetFocus());
}

namespace {

struct Walk {
    DescendantVisitor& visitor;
    std::exception_ptr failure;
};

BOOL CALLBACK visitDescendant(HWND window, LPARAM param) noexcept {
    auto& walk = *reinterpret_cast<Walk*>(param);
    // An exception must not unwind through the system's frames: it stops the walk and is thrown again after.
    try {
        walk.visitor.onDescendant(toWindowId(window));
        return TRUE;
    } catch (...) {
        walk.failure = std::current_exception();
        return FALSE;
    }
}

}  // namespace

void Win32WindowView::forEachDescendant(WindowId window, DescendantVisitor& visitor) {
    Walk walk{visitor, nullptr};
    // The call returns only when the walk is over, so the callback may use walk on this stack
    // frame.
    EnumChildWindows(toHwnd(window), &visitDescendant, reinterpret_cast<LPARAM>(&walk));
    if (walk.failure) std::rethrow_exception(walk.failure);
}

void Win32TiltActions::postScroll(WindowId target, ScrollCode code, WindowId lParam, TiltRule) {
    // The code fills the low word of wParam and leaves the position in the high word 0. lParam
    // names the scroll bar control, or is 0 for a window's own bar.
    PostMessageA(toHwnd(target), WM_HSCROLL, static_cast<WPARAM>(code), static_cast<LPARAM>(lParam));
}

void Win32TiltActions::tapKey(ArrowKey key, TiltRule) {
    const auto virtualKey = static_cast<BYTE>(key);
    const auto scan = static_cast<BYTE>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    // Injected keys carry no target: they go to whatever has the keyboard focus when they are
    // processed.
    keybd_event(virtualKey, scan, 0, 0);
    keybd_event(virtualKey, scan, KEYEVENTF_KEYUP, 0);
}

}  // namespace kiv::tilt::win32
