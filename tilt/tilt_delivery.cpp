#include "tilt_delivery.h"

#include <string_view>

namespace kiv::tilt {

namespace {

using namespace std::string_view_literals;

// Windows under the cursor that are left alone: tilting there does nothing, not even a key tap.
constexpr std::string_view kBlockedUnderCursor[] = {"SysListView32", "SysTabControl32", "msctls_statusbar32",
                                                    "#32770"};
// Focus windows that are left alone.
constexpr std::string_view kBlockedFocus[] = {"Edit", "SysListView32"};

constexpr std::string_view kXpsViewerPrefix = "HwndWrapper[XPSViewer.exe;;";

// A scroll bar with none of the low four style bits: SBS_HORZ, without alignment or size-box bits.
constexpr std::uint32_t kBarKindBits = 0x000F;

bool isOneOf(std::string_view name, std::span<const std::string_view> names) noexcept {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

// The join with another thread's input, held for the rest of one delivery.
class InputJoin {
  public:
    InputJoin(WindowView& view, ThreadId thread)
        : view_(view), thread_(thread), joined_(view.joinInput(thread)) {}
    InputJoin(const InputJoin&) = delete;
    InputJoin& operator=(const InputJoin&) = delete;
    ~InputJoin() {
        if (joined_) view_.leaveInput(thread_);
    }
    bool joined() const noexcept { return joined_; }

  private:
    WindowView& view_;
    ThreadId thread_;
    bool joined_;
};

class Delivery final : DescendantVisitor {
  public:
    Delivery(TiltDirection direction, std::int32_t repeatCount, DeliveryState& state, WindowView& view,
             TiltActions& actions) noexcept
        : right_(direction == TiltDirection::Right),
          plan_(stepPlan(repeatCount)),
          state_(state),
          view_(view),
          actions_(actions) {}

    TiltOutcome run();

  private:
    std::string_view classOf(WindowId window, ClassNameBuffer& buffer) {
        return view_.className(window, buffer);
    }
    bool classIs(WindowId window, std::string_view name) {
        ClassNameBuffer buffer;
        return classOf(window, buffer) == name;
    }
    bool isHorizontalBar(WindowId window) { return (view_.style(window) & kBarKindBits) == 0; }
    ScrollCode stepCode() const noexcept {
        if (plan_.code == StepCode::Page) return right_ ? ScrollCode::PageRight : ScrollCode::PageLeft;
        return right_ ? ScrollCode::LineRight : ScrollCode::LineLeft;
    }
    void post(WindowId target, ScrollCode code, WindowId lParam, TiltRule rule) {
        actions_.postScroll(target, code, lParam, rule);
    }
    // "Steps to target with lParam": one page or n lines by the repeat count; nothing for no window.
    void stepsTo(WindowId target, WindowId lParam, TiltRule rule) {
        if (target == kNoWindow) return;
        for (std::int32_t i = 0; i < plan_.count; ++i) post(target, stepCode(), lParam, rule);
    }
    void tap(TiltRule rule) { actions_.tapKey(right_ ? ArrowKey::Right : ArrowKey::Left, rule); }

    TiltPath publisherPath(WindowId focus, Point cursor);
    TiltPath pagePath(WindowId focus, Point cursor);
    void onDescendant(WindowId child) override;
    void sweepBar(WindowId bar, WindowId barParent);
    WindowId windowBelowCorner(WindowId window);

    bool right_;
    StepPlan plan_;
    DeliveryState& state_;
    WindowView& view_;
    TiltActions& actions_;
};

TiltOutcome Delivery::run() {
    TiltOutcome outcome;
    const Point cursor = view_.cursorPos();
    outcome.underCursor = view_.windowAt(cursor);
    {
        ClassNameBuffer buffer;
        if (isOneOf(classOf(outcome.underCursor, buffer), kBlockedUnderCursor)) {
            outcome.path = TiltPath::BlockedUnderCursor;
            return outcome;
        }
    }
    outcome.thread = view_.threadOf(outcome.underCursor);
    if (outcome.thread == view_.ownThread()) {
        state_.focus = view_.focus();
        outcome.focus = state_.focus;
        outcome.path = TiltPath::OwnThread;
        return outcome;
    }
    const InputJoin join(view_, outcome.thread);
    if (!join.joined()) {
        outcome.path = TiltPath::JoinFailed;
        return outcome;
    }
    outcome.path = [&] {
        const WindowId focus = state_.focus = outcome.focus = view_.focus();
        if (focus == kNoWindow) return TiltPath::NoFocus;
        ClassNameBuffer buffer;
        const std::string_view focusClass = classOf(focus, buffer);
        if (isOneOf(focusClass, kBlockedFocus)) return TiltPath::BlockedFocus;
        if (view_.style(focus) & kHorizontalScrollStyle) {
            stepsTo(focus, kNoWindow, TiltRule::FocusScrolls);
            return TiltPath::FocusScrolls;
        }
        // A tap is one key press whatever the repeat count, and the delivery goes on after it.
        if (focusClass.starts_with(kXpsViewerPrefix)) tap(TiltRule::XpsViewerKey);
        if (focusClass == "OperaWindowClass"sv) tap(TiltRule::OperaKey);
        if (focusClass == "MSWinPub"sv) return publisherPath(focus, cursor);
        return pagePath(focus, cursor);
    }();
    return outcome;
}

TiltPath Delivery::publisherPath(WindowId focus, Point cursor) {
    // The sweep walks the focus window's siblings and their descendants. A focus window without a parent has
    // no siblings to walk: asking the system for the descendants of no window would walk every top-level
    // window of the desktop and post into unrelated programs.
    if (const WindowId root = view_.parent(focus); root != kNoWindow) view_.forEachDescendant(root, *this);

    const WindowId underCursor = view_.windowAt(cursor);
    ClassNameBuffer buffer;
    const std::string_view cursorClass = classOf(underCursor, buffer);
    if (cursorClass == "OIS Collection Window"sv) {
        const WindowId bar = state_.recordedCursorY > state_.lastBarTop ? state_.firstBar : state_.lastBar;
        stepsTo(bar, kNoWindow, TiltRule::OisCollection);
        state_.firstSlotFree = true;
    } else if (cursorClass == "SysTreeView32"sv) {
        stepsTo(underCursor, kNoWindow, TiltRule::TreeView);
    }
    if (cursorClass == "MDIClient"sv) stepsTo(underCursor, kNoWindow, TiltRule::MdiClient);

    const WindowId corner = windowBelowCorner(focus);
    const WindowId cornerParent = view_.parent(corner);
    ClassNameBuffer parentBuffer;
    const std::string_view cornerParentClass = classOf(cornerParent, parentBuffer);
    if (cornerParentClass == "#32770"sv) stepsTo(cornerParent, corner, TiltRule::CornerDialog);
    if (cornerParentClass == "NUIScrollbar"sv)
        stepsTo(view_.parent(cornerParent), cornerParent, TiltRule::CornerNuiScrollbar);
    return TiltPath::PublisherPath;
}

TiltPath Delivery::pagePath(WindowId focus, Point cursor) {
    const WindowId underCursor = view_.windowAt(cursor);
    if (!classIs(underCursor, "MSPPage")) return TiltPath::NoRule;
    stepsTo(focus, windowBelowCorner(underCursor), TiltRule::PublisherPage);
    return TiltPath::PageUnderCursor;
}

// The window just below a window's bottom right corner: 4 pixels in from the right edge, 2 below the bottom.
WindowId Delivery::windowBelowCorner(WindowId window) {
    const Rect r = view_.rect(window);
    return view_.windowAt({r.right - 4, r.bottom + 2});
}

// The child rules: every rule is tested for every descendant, and the sweep always goes on.
void Delivery::onDescendant(WindowId child) {
    ClassNameBuffer buffer;
    const std::string_view childClass = classOf(child, buffer);
    if (childClass == "ATL:2E8543C0"sv) stepsTo(child, kNoWindow, TiltRule::SweepAtl);

    if (childClass == "Internet Explorer_Server"sv) {
        const WindowId p = view_.parent(child);
        const WindowId g = view_.parent(p);
        ClassNameBuffer parentBuffer;
        const std::string_view parentClass = classOf(p, parentBuffer);
        if (classIs(g, "Shell Embedding") || parentClass == "AfxWndW"sv)
            stepsTo(child, kNoWindow, TiltRule::SweepInternetExplorer);
        if (parentClass == "XDocs HTMLSurface"sv || parentClass == "ATL:304352C0"sv)
            stepsTo(child, kNoWindow, TiltRule::SweepInternetExplorer);
    }

    const bool scrollBar = childClass == "ScrollBar"sv;
    if (!(scrollBar || childClass == "NUIScrollbar"sv) || !isHorizontalBar(child)) return;
    const WindowId barParent = view_.parent(child);
    if (scrollBar && classIs(barParent, "CtrlNotifySink"))
        stepsTo(child, kNoWindow, TiltRule::SweepNotifySinkBar);
    sweepBar(child, barParent);
}

// Rule 4 for a horizontal bar: recorded under an "OIS Collection Window", otherwise scrolled through the
// focus window's parent (and the focus window itself when the bar is its child), each line closed by an end
// code.
void Delivery::sweepBar(WindowId bar, WindowId barParent) {
    if (classIs(barParent, "OIS Collection Window")) {
        if (state_.firstSlotFree) {
            state_.firstBar = bar;
            state_.firstSlotFree = false;
        } else {
            state_.lastBar = bar;
            state_.lastBarTop = view_.rect(bar).top;
        }
        state_.recordedCursorY = view_.cursorPos().y;
        return;
    }
    const WindowId focusParent = view_.parent(state_.focus);
    if (focusParent == kNoWindow) return;
    const auto pairsTo = [&](WindowId target) {
        for (std::int32_t i = 0; i < plan_.count; ++i) {
            post(target, stepCode(), bar, TiltRule::SweepBarToParents);
            post(target, ScrollCode::EndScroll, bar, TiltRule::SweepBarToParents);
        }
    };
    pairsTo(focusParent);
    if (barParent == state_.focus) pairsTo(state_.focus);
}

}  // namespace

TiltOutcome deliverTilt(TiltDirection direction, std::int32_t repeatCount, DeliveryState& state,
                        WindowView& view, TiltActions& actions) {
    return Delivery(direction, repeatCount, state, view, actions).run();
}

void ActionList::postScroll(WindowId target, ScrollCode code, WindowId lParam, TiltRule rule) {
    actions.push_back({TiltAction::Kind::Scroll, target, code, lParam, ArrowKey::Left, rule});
}

void ActionList::tapKey(ArrowKey key, TiltRule rule) {
    actions.push_back({TiltAction::Kind::Key, kNoWindow, ScrollCode::LineLeft, kNoWindow, key, rule});
}

}  // namespace kiv::tilt
