/*
 * Keeps a desktop in memory and answers the view's questions from it. Windows sit in a list that
 * never shrinks: a handle converts back to an index there, and removal only marks the entry, so no
 * handle is given out twice. Each question first passes through query(), which counts it and may
 * throw instead of letting it be answered; an unknown handle then gets an empty or zero answer.
 * leaveInput skips query(), and a successful join changes whose focus is reported until it is
 * left.
 */
#include "window_model.h"

#include <algorithm>
#include <utility>

namespace kiv::tilt::testing {

namespace {

bool contains(const Rect& r, Point p) noexcept {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void erase(std::vector<WindowId>& list, WindowId id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

}  // namespace

WindowId WindowModel::add(std::string className, WindowId parent, std::uint32_t style, Rect rect,
                          ThreadId thread) {
    // Taken before the append: the third window has index 2 and gets 0x100 + 2 * 2 = 0x104. The
    // append may move the stored windows, so a reference from window() must not be kept across
    // add().
    const WindowId id = kFirstHandle + 2 * windows_.size();
    windows_.push_back({std::move(className), parent, style, rect, thread, {}});
    gone_.push_back(false);
    if (parent == kNoWindow)
        topLevel_.push_back(id);
    else
        window(parent).children.push_back(id);
    return id;
}

void WindowModel::remove(WindowId id) {
    const std::size_t i = indexOf(id);
    if (i == static_cast<std::size_t>(-1)) return;
    // Works on a copy, because each child's removal erases it from this window's own list.
    for (WindowId child : std::vector<WindowId>(windows_[i].children)) remove(child);
    if (windows_[i].parent == kNoWindow)
        erase(topLevel_, id);
    else
        erase(window(windows_[i].parent).children, id);
    // Marked last: the children's removal above still looks this window up as their parent.
    gone_[i] = true;
}

void WindowModel::setFocus(ThreadId thread, WindowId window) {
    for (auto& [t, w] : focus_)
        if (t == thread) {
            w = window;
            return;
        }
    focus_.emplace_back(thread, window);
}

std::size_t WindowModel::indexOf(WindowId id) const noexcept {
    // 0x104 gives index 2; 0x103 lies at an odd distance and is unknown.
    if (id < kFirstHandle || (id - kFirstHandle) % 2 != 0) return static_cast<std::size_t>(-1);
    const std::size_t i = (id - kFirstHandle) / 2;
    return i < windows_.size() && !gone_[i] ? i : static_cast<std::size_t>(-1);
}

const WindowModel::Window* WindowModel::find(WindowId id) const noexcept {
    const std::size_t i = indexOf(id);
    return i == static_cast<std::size_t>(-1) ? nullptr : &windows_[i];
}

void WindowModel::query() {
    ++queries_;
    if (throwIn_ > 0 && --throwIn_ == 0) throw std::runtime_error("the window system failed");
}

WindowId WindowModel::hit(const std::vector<WindowId>& layer, Point point) const noexcept {
    // Backwards, so the topmost sibling wins. Children are tried only where their parent contains
    // the point, and with the same screen point.
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        const Window& w = *find(*it);
        if (!contains(w.rect, point)) continue;
        const WindowId inner = hit(w.children, point);
        return inner != kNoWindow ? inner : *it;
    }
    return kNoWindow;
}

void WindowModel::walk(const std::vector<WindowId>& layer, DescendantVisitor& visitor) {
    // Each window followed by its own descendants, siblings in the order they were added.
    for (std::size_t i = 0; i < layer.size(); ++i) {
        const WindowId id = layer[i];
        visitor.onDescendant(id);
        // Looked up after the visitor ran, so a window it removed is not descended into.
        if (const Window* w = find(id)) walk(w->children, visitor);
    }
}

Point WindowModel::cursorPos() {
    query();
    const Point at = cursor_;
    // The exchange clears the pending move, so it happens once.
    if (movesTo_) cursor_ = *std::exchange(movesTo_, std::nullopt);
    return at;
}

WindowId WindowModel::windowAt(Point point) {
    query();
    return hit(topLevel_, point);
}

std::string_view WindowModel::className(WindowId window, ClassNameBuffer&) {
    query();
    const Window* w = find(window);
    return w ? std::string_view(w->className) : std::string_view();
}

WindowId WindowModel::parent(WindowId window) {
    query();
    const Window* w = find(window);
    return w ? w->parent : kNoWindow;
}

std::uint32_t WindowModel::style(WindowId window) {
    query();
    const Window* w = find(window);
    return w ? w->style : 0;
}

Rect WindowModel::rect(WindowId window) {
    query();
    const Window* w = find(window);
    return w ? w->rect : Rect{};
}

ThreadId WindowModel::threadOf(WindowId window) {
    query();
    const Window* w = find(window);
    return w ? w->thread : 0;
}

ThreadId WindowModel::ownThread() {
    query();
    return kEngineThread;
}

bool WindowModel::joinInput(ThreadId thread) {
    query();
    // A second join is refused while one is held, and refusals are not counted.
    if (refuseJoins_ || thread == 0 || thread == kEngineThread || joined_ != 0) return false;
    joined_ = thread;
    ++joins_;
    return true;
}

void WindowModel::leaveInput(ThreadId thread) {
    // Counted even when nothing was joined, so an unmatched leave shows up.
    ++leaves_;
    if (thread == joined_) joined_ = 0;
}

WindowId WindowModel::focus() {
    query();
    const ThreadId thread = joined_ != 0 ? joined_ : kEngineThread;
    for (const auto& [t, w] : focus_)
        if (t == thread) return find(w) ? w : kNoWindow;
    return kNoWindow;
}

void WindowModel::forEachDescendant(WindowId window, DescendantVisitor& visitor) {
    query();
    if (window == kNoWindow) {
        ++desktopWalks_;
        walk(topLevel_, visitor);
        return;
    }
    if (const Window* w = find(window)) walk(w->children, visitor);
}

}  // namespace kiv::tilt::testing
