// An in-memory desktop for the tilt delivery's tests and benchmarks: windows with classes, styles, screen
// rectangles and threads, hit-tested and walked as the system does, and every join of a thread's input
// counted.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tilt/window_view.h"

namespace kiv::tilt::testing {

inline constexpr ThreadId kEngineThread = 7;
inline constexpr ThreadId kTargetThread = 21;

class WindowModel final : public WindowView {
  public:
    struct Window {
        std::string className;
        WindowId parent = kNoWindow;
        std::uint32_t style = 0;
        Rect rect;
        ThreadId thread = kTargetThread;
        std::vector<WindowId> children;  // in the order added; the last one added lies on top
    };

    // A window above the siblings added before it; handles count up from 0x100 in steps of 2.
    WindowId add(std::string className, WindowId parent = kNoWindow, std::uint32_t style = 0, Rect rect = {},
                 ThreadId thread = kTargetThread);
    // Removes a window and its descendants; their handles stay unknown from then on.
    void remove(WindowId window);
    Window& window(WindowId id) { return windows_.at(indexOf(id)); }

    void setCursor(Point at) noexcept { cursor_ = at; }
    // The user moves the mouse: the cursor is read once more where it is, then it is at `to`.
    void moveCursorAfterNextRead(Point to) noexcept { movesTo_ = to; }
    void setFocus(ThreadId thread, WindowId window);
    void refuseJoins(bool refuse) noexcept { refuseJoins_ = refuse; }
    // Makes the n-th query from now on throw (counting from 1); 0 never.
    void throwAtQuery(int n) noexcept { throwIn_ = n; }

    int joins() const noexcept { return joins_; }
    int leaves() const noexcept { return leaves_; }
    bool joined() const noexcept { return joined_ != 0; }
    int queries() const noexcept { return queries_; }
    // How many walks of every top-level window (descendants of no window) were asked for.
    int desktopWalks() const noexcept { return desktopWalks_; }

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

  private:
    static constexpr WindowId kFirstHandle = 0x100;
    // The index of a window that exists; npos for none or an unknown handle.
    std::size_t indexOf(WindowId id) const noexcept;
    const Window* find(WindowId id) const noexcept;
    void query();
    WindowId hit(const std::vector<WindowId>& layer, Point point) const noexcept;
    void walk(const std::vector<WindowId>& layer, DescendantVisitor& visitor);

    std::vector<Window> windows_;  // by handle
    std::vector<bool> gone_;
    std::vector<WindowId> topLevel_;  // in the order added
    std::vector<std::pair<ThreadId, WindowId>> focus_;
    Point cursor_;
    std::optional<Point> movesTo_;
    ThreadId joined_ = 0;
    bool refuseJoins_ = false;
    int throwIn_ = 0;
    int joins_ = 0;
    int leaves_ = 0;
    int queries_ = 0;
    int desktopWalks_ = 0;
};

}  // namespace kiv::tilt::testing
