// Horizontal scrolling for one tilt: which window scrolls, chosen from window classes, and what it is sent.
#pragma once

#include <cstdint>
#include <vector>

#include "tilt_input.h"
#include "window_view.h"

namespace kiv::tilt {

// Kept between tilts for the life of the engine; never reset as a whole.
struct DeliveryState {
    WindowId focus = kNoWindow;     // the focus window found by the latest delivery
    WindowId firstBar = kNoWindow;  // recorded under an "OIS Collection Window" while the first slot was free
    WindowId lastBar = kNoWindow;   // the latest bar recorded while the first slot was taken
    std::int32_t lastBarTop = 0;    // the last bar's top edge when it was recorded
    std::int32_t recordedCursorY = 0;  // the cursor's y at the latest recording
    bool firstSlotFree = true;         // freed again only by the "OIS Collection Window" cursor rule
};

// Where a delivery ended.
enum class TiltPath : std::uint8_t {
    BlockedUnderCursor,  // a list view, tab control, status bar or dialog box under the cursor: no join
    OwnThread,           // the window under the cursor is the engine's own
    JoinFailed,          // the input of the window's thread could not be joined
    NoFocus,             // that thread has no focus window
    BlockedFocus,        // an "Edit" or "SysListView32" focus window
    FocusScrolls,        // the focus window has WS_HSCROLL and was scrolled
    PublisherPath,       // "MSWinPub" focus window: sweep, cursor rules, corner probe
    PageUnderCursor,     // an "MSPPage" under the cursor: the focus window was scrolled
    NoRule,              // none of the rules matched
};

struct TiltOutcome {
    TiltPath path = TiltPath::NoRule;
    WindowId underCursor = kNoWindow;
    ThreadId thread = 0;
    WindowId focus = kNoWindow;  // none where the delivery ended before it was asked for
};

// One tilt: the view is asked, state is updated and actions are taken, in order. Any input join is left on
// every way out, an exception from the view or the actions included.
TiltOutcome deliverTilt(TiltDirection direction, std::int32_t repeatCount, DeliveryState& state,
                        WindowView& view, TiltActions& actions);

// One action as the delivery took it.
struct TiltAction {
    enum class Kind : std::uint8_t { Scroll, Key };
    Kind kind = Kind::Scroll;
    WindowId target = kNoWindow;  // Scroll only
    ScrollCode code = ScrollCode::LineLeft;
    WindowId lParam = kNoWindow;
    ArrowKey key = ArrowKey::Left;  // Key only
    TiltRule rule = TiltRule::FocusScrolls;

    friend bool operator==(const TiltAction&, const TiltAction&) = default;
};

// Keeps the actions instead of taking them: a dry run of the delivery.
class ActionList final : public TiltActions {
  public:
    void postScroll(WindowId target, ScrollCode code, WindowId lParam, TiltRule rule) override;
    void tapKey(ArrowKey key, TiltRule rule) override;

    std::vector<TiltAction> actions;
};

}  // namespace kiv::tilt
