// How the settings window and its help pop-ups behave: where the window opens for a tray click, the tray
// click state, dragging by the title images, the keyboard rules, and where a help pop-up opens.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "panel/panel_types.h"
#include "panel/settings_form.h"

namespace kiv::panel {

// Where the window opens for a tray click at the cursor: its left edge at the cursor, or flush with the right
// screen edge; its bottom edge at the cursor when there is room above it (or when it fits neither to the
// right nor below), else its top edge. Nothing once the user has placed the window: it keeps its place.
std::optional<Point> nearCursorPosition(bool userPlaced, Point cursor, Size window, Size screen) noexcept;

// What the shell reports of the tray icon (its version 4: the event, with the icon's anchor point).
enum class TrayEvent : std::uint8_t {
    leftDown,
    leftUp,
    rightDown,
    rightUp,
    middleDown,
    middleUp,
    doubleClick,
    // The icon selected: Enter on an icon the mouse selected, and after every left release (NIN_SELECT).
    select,
    // Enter or Space on the icon when the keyboard selected it (NIN_KEYSELECT).
    keySelect,
    // The icon's context request: the keyboard's menu key or Shift+F10, and after every right release
    // (WM_CONTEXTMENU).
    contextMenu,
    other,  // a movement, a balloon's events: nothing
};

// Where a tray event shows the window: nowhere, beside the mouse cursor, or beside the icon's anchor (from
// the keyboard, the cursor can be anywhere).
enum class TrayShow : std::uint8_t { none, atCursor, atAnchor };

// The tray icon's events as the shell reports them.
class TrayClick {
  public:
    void OptdeckTrayClick() noexcept { trayArmed_ = true; }
    void OptdeckTrayMouseDown(MouseButton button) noexcept;
    // True when this release shows the window (it disarms the next one).
    bool OptdeckTrayMouseUp(MouseButton button) noexcept;

    // One event as the shell reports it, through the handlers above. The keyboard's selection and context
    // request show the window as a click does; the same events that the shell sends right after a left or
    // right release at the same point are that click's echo, which has shown the window already.
    TrayShow onShellEvent(TrayEvent event, Point anchor) noexcept;

    bool trayArmed() const noexcept { return trayArmed_; }

  private:
    bool trayArmed_ = false;
    // The release the shell may echo: none, or the left or right one at releasedAt_.
    TrayEvent lastRelease_ = TrayEvent::other;
    Point releasedAt_;
};

// Dragging the window by its title images. A press while no help pop-up is open hands the move to the
// system's move loop, which takes the release itself; the next movement over the title then marks the window
// as placed by the user for good.
class TitleDrag {
  public:
    // True when the system's move loop is to start.
    bool ImTitleBarMouseDown(bool anyPopupVisible) noexcept;
    void ImTitleBarMouseMove(bool anyPopupVisible) noexcept;
    void ImTitleBarMouseUp() noexcept { titlePressed_ = false; }

    bool titlePressed() const noexcept { return titlePressed_; }
    bool userPlaced() const noexcept { return userPlaced_; }

  private:
    bool titlePressed_ = false;
    bool userPlaced_ = false;
};

inline constexpr wchar_t kEscape = 27;

// Where a character key arrived.
enum class KeyTarget : std::uint8_t {
    focusButton,   // btnFocus, where the focus normally rests
    settingsForm,  // the settings window itself
};

// The pop-ups that a character closes: Esc on btnFocus closes all of them, Esc on the window only Form5.
std::vector<Popup> popupsClosedBy(KeyTarget target, wchar_t character);

// One help icon: its pop-up and the label whose top and height place the pop-up's top edge.
struct HelpIcon {
    Control icon;
    Popup popup;
    Control anchor;
    int anchorHeightSign;  // +1: below the anchor; -1: above it
    int offset;            // pixels at 96 DPI
};
inline constexpr HelpIcon kHelpIcons[] = {
    {Control::Image1, Popup::Form3, Control::LavVScroll, +1, 12},
    {Control::Image2, Popup::Form4, Control::set1_1, +1, 12},
    {Control::Image3, Popup::Form5, Control::set2, +1, 29},
    {Control::Image4, Popup::Form6, Control::set4, -1, -70},
};
const HelpIcon* helpIconOf(Control icon) noexcept;

// The horizontal span of the monitor that holds the settings window.
struct MonitorSpan {
    int left = 0;
    int width = 0;
};

// What places a help pop-up, all in physical pixels; dpi scales the fixed distances of the design.
struct HelpPlacementInput {
    Point cursor;
    int popupWidth = 0;
    MonitorSpan monitor;
    int windowTop = 0;
    int anchorTop = 0;  // in the window's client area
    int anchorHeight = 0;
    int dpi = 96;
};

// The pop-up's right edge 100 pixels right of the cursor, kept on the monitor and never at or left of its
// left edge; its top edge from the window's top and the anchor label.
Point helpPopupPosition(const HelpIcon& row, const HelpPlacementInput& in) noexcept;

// Shows the icon's pop-up at its place and hides the other three; nothing when it is already open.
void ShowHelpPopup(PopupView& popups, const HelpIcon& row, const HelpPlacementInput& in);

bool anyPopupVisible(PopupView& popups);

}  // namespace kiv::panel
