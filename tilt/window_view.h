// The tilt delivery's view of the window system: exactly the queries it asks, and the actions it takes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kiv::tilt {

// A window handle as a number; 0 is no window.
using WindowId = std::uintptr_t;
inline constexpr WindowId kNoWindow = 0;
using ThreadId = std::uint32_t;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Screen coordinates.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

inline constexpr std::uint32_t kHorizontalScrollStyle = 0x00100000;  // WS_HSCROLL

// Room for any window class name (the system allows 256 characters with the terminator).
using ClassNameBuffer = std::array<char, 257>;

class DescendantVisitor {
  public:
    virtual void onDescendant(WindowId window) = 0;

  protected:
    ~DescendantVisitor() = default;
};

class WindowView {
  public:
    virtual ~WindowView() = default;

    virtual Point cursorPos() = 0;
    // The topmost visible window at a screen point, or none.
    virtual WindowId windowAt(Point point) = 0;
    // The class name, in buffer or in storage of the view's own; empty for no window.
    virtual std::string_view className(WindowId window, ClassNameBuffer& buffer) = 0;
    virtual WindowId parent(WindowId window) = 0;
    virtual std::uint32_t style(WindowId window) = 0;
    virtual Rect rect(WindowId window) = 0;
    virtual ThreadId threadOf(WindowId window) = 0;
    virtual ThreadId ownThread() = 0;
    // While joined, focus() answers for the joined thread's input.
    virtual bool joinInput(ThreadId thread) = 0;
    virtual void leaveInput(ThreadId thread) = 0;
    virtual WindowId focus() = 0;
    // Every descendant of window at any depth, once, in the system's order. For no window the system walks
    // every top-level window of the desktop and their descendants.
    virtual void forEachDescendant(WindowId window, DescendantVisitor& visitor) = 0;
};

// A view that answers every query from another view; a derived view changes only what it overrides.
class ForwardingView : public WindowView {
  public:
    explicit ForwardingView(WindowView& inner) noexcept : inner_(inner) {}

    Point cursorPos() override { return inner_.cursorPos(); }
    WindowId windowAt(Point point) override { return inner_.windowAt(point); }
    std::string_view className(WindowId window, ClassNameBuffer& buffer) override {
        return inner_.className(window, buffer);
    }
    WindowId parent(WindowId window) override { return inner_.parent(window); }
    std::uint32_t style(WindowId window) override { return inner_.style(window); }
    Rect rect(WindowId window) override { return inner_.rect(window); }
    ThreadId threadOf(WindowId window) override { return inner_.threadOf(window); }
    ThreadId ownThread() override { return inner_.ownThread(); }
    bool joinInput(ThreadId thread) override { return inner_.joinInput(thread); }
    void leaveInput(ThreadId thread) override { inner_.leaveInput(thread); }
    WindowId focus() override { return inner_.focus(); }
    void forEachDescendant(WindowId window, DescendantVisitor& visitor) override {
        inner_.forEachDescendant(window, visitor);
    }

  private:
    WindowView& inner_;
};

// WM_HSCROLL's codes.
enum class ScrollCode : std::uint32_t {
    LineLeft = 0,
    LineRight = 1,
    PageLeft = 2,
    PageRight = 3,
    EndScroll = 8
};
// The arrow keys' virtual-key codes.
enum class ArrowKey : std::uint8_t { Left = 0x25, Right = 0x27 };

// Why the delivery took an action.
enum class TiltRule : std::uint8_t {
    FocusScrolls,           // the focus window has WS_HSCROLL
    XpsViewerKey,           // "HwndWrapper[XPSViewer.exe;;" focus window
    OperaKey,               // "OperaWindowClass" focus window
    SweepAtl,               // sweep rule 1: "ATL:2E8543C0"
    SweepInternetExplorer,  // sweep rule 2: "Internet Explorer_Server" under an enabling parent
    SweepNotifySinkBar,     // sweep rule 3: a horizontal "ScrollBar" under "CtrlNotifySink"
    SweepBarToParents,      // sweep rule 4: a horizontal bar, to the focus window's parent (and the focus)
    OisCollection,          // "OIS Collection Window" under the cursor: the first or last bar
    TreeView,               // "SysTreeView32" under the cursor
    MdiClient,              // "MDIClient" under the cursor
    CornerDialog,           // "#32770" parent at the focus window's corner
    CornerNuiScrollbar,     // "NUIScrollbar" parent at the focus window's corner
    PublisherPage,          // "MSPPage" under the cursor
};

// The delivery's output, in order: WM_HSCROLL posted, arrow keys tapped. Neither waits for the target.
class TiltActions {
  public:
    virtual void postScroll(WindowId target, ScrollCode code, WindowId lParam, TiltRule rule) = 0;
    virtual void tapKey(ArrowKey key, TiltRule rule) = 0;

  protected:
    ~TiltActions() = default;
};

}  // namespace kiv::tilt
