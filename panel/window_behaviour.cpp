/*
 * Decides where and when the settings window and its help pop-ups appear, working on values passed
 * in rather than on real windows. TrayClick turns each shell event into a TrayShow, and
 * nearCursorPosition computes the place at the cursor until the user has placed the window, a
 * state that TitleDrag keeps. ShowHelpPopup takes its position from helpPopupPosition and acts
 * through PopupView.
 */
#include "panel/window_behaviour.h"

#include "panel/layout.h"

namespace kiv::panel {

std::optional<Point> nearCursorPosition(bool userPlaced, Point cursor, Size window, Size screen) noexcept {
    if (userPlaced) return std::nullopt;
    const bool fitsRight = cursor.x + window.width < screen.width;
    const bool fitsBelow = cursor.y + window.height < screen.height;
    Point at;
    at.x = fitsRight ? cursor.x : screen.width - window.width;
    // fitsBelow matters only when the window does not fit to the right. A 538x322 window at cursor
    // (1900, 1060) on a 1920x1080 screen opens at (1920 - 538, 1060 - 322) = (1382, 738); at
    // cursor (100, 200) there is no room above, so y stays 200.
    at.y = (!fitsRight && !fitsBelow) || cursor.y > window.height ? cursor.y - window.height : cursor.y;
    return at;
}

void TrayClick::OptdeckTrayMouseDown(MouseButton button) noexcept {
    // Only the right button arms on the press; a left click arms at its release, through
    // OptdeckTrayClick.
    if (button == MouseButton::right) trayArmed_ = true;
}

bool TrayClick::OptdeckTrayMouseUp(MouseButton) noexcept {
    if (!trayArmed_) return false;
    trayArmed_ = false;
    return true;
}

TrayShow TrayClick::onShellEvent(TrayEvent event, Point anchor) noexcept {
    const TrayEvent previous = lastRelease_;
    // Cleared by every event, so a release can be echoed only by the event directly after it.
    lastRelease_ = TrayEvent::other;
    const bool echo = anchor == releasedAt_;
    switch (event) {
        case TrayEvent::leftDown:
            OptdeckTrayMouseDown(MouseButton::left);
            return TrayShow::none;
        case TrayEvent::rightDown:
            OptdeckTrayMouseDown(MouseButton::right);
            return TrayShow::none;
        case TrayEvent::middleDown:
            OptdeckTrayMouseDown(MouseButton::middle);
            return TrayShow::none;
        case TrayEvent::leftUp:
        case TrayEvent::rightUp:
        case TrayEvent::middleUp: {
            // Must run before OptdeckTrayMouseUp reads the flag: this is what makes a left release
            // show the window without an armed press.
            if (event == TrayEvent::leftUp) OptdeckTrayClick();
            const MouseButton button = event == TrayEvent::leftUp    ? MouseButton::left
                                       : event == TrayEvent::rightUp ? MouseButton::right
                                                                     : MouseButton::middle;
            const bool show = OptdeckTrayMouseUp(button);
            lastRelease_ = event;
            releasedAt_ = anchor;
            return show ? TrayShow::atCursor : TrayShow::none;
        }
        case TrayEvent::select:
        case TrayEvent::contextMenu:
        case TrayEvent::keySelect: {
            const TrayEvent echoed = event == TrayEvent::select        ? TrayEvent::leftUp
                                     : event == TrayEvent::contextMenu ? TrayEvent::rightUp
                                                                       : TrayEvent::other;
            // keySelect maps to other, which is also the idle value of lastRelease_; without the
            // first test, a key selection at the last release point could be swallowed.
            if (echoed != TrayEvent::other && previous == echoed && echo) return TrayShow::none;
            // Shown as a release shows it: the next release is not armed by anything before.
            trayArmed_ = false;
            return TrayShow::atAnchor;
        }
        case TrayEvent::doubleClick:  // OptdeckTrayDblClick does nothing
        case TrayEvent::other:
            break;
    }
    return TrayShow::none;
}

bool TitleDrag::ImTitleBarMouseDown(bool anyPopupVisible) noexcept {
    // Set even while a pop-up is open, although no move loop starts then.
    titlePressed_ = true;
    return !anyPopupVisible;
}

void TitleDrag::ImTitleBarMouseMove(bool anyPopupVisible) noexcept {
    if (!anyPopupVisible && titlePressed_) userPlaced_ = true;
}

std::vector<Popup> popupsClosedBy(KeyTarget target, wchar_t character) {
    if (character != kEscape) return {};
    if (target == KeyTarget::settingsForm) return {Popup::Form5};
    // The list ignores visibility, so it can name pop-ups that are already hidden.
    return {std::begin(kPopups), std::end(kPopups)};
}

const HelpIcon* helpIconOf(Control icon) noexcept {
    for (const HelpIcon& row : kHelpIcons)
        if (row.icon == icon) return &row;
    return nullptr;
}

Point helpPopupPosition(const HelpIcon& row, const HelpPlacementInput& in) noexcept {
    const int monitorRight = in.monitor.left + in.monitor.width;
    const int wanted = in.cursor.x + scaled(100, in.dpi) - in.popupWidth;
    int left = wanted + in.popupWidth < monitorRight ? wanted : monitorRight - in.popupWidth;
    // Applied last, so the left edge wins when the pop-up is wider than the monitor. On a monitor
    // from 0 to 1920 at 96 DPI, a 400 wide pop-up with the cursor at 1900 moves from 1600 to 1520;
    // with the cursor at 50, -250 becomes 1.
    if (left <= in.monitor.left) left = in.monitor.left + 1;
    const int top =
        in.windowTop + in.anchorTop + row.anchorHeightSign * in.anchorHeight + scaled(row.offset, in.dpi);
    return {left, top};
}

void ShowHelpPopup(PopupView& popups, const HelpIcon& row, const HelpPlacementInput& in) {
    if (popups.popupVisible(row.popup)) return;
    // Shown before the others are hidden, so a switch never asks for a state with no pop-up.
    popups.showPopup(row.popup, helpPopupPosition(row, in));
    for (Popup other : kPopups)
        if (other != row.popup && popups.popupVisible(other)) popups.hidePopup(other);
}

bool anyPopupVisible(PopupView& popups) {
    for (Popup popup : kPopups)
        if (popups.popupVisible(popup)) return true;
    return false;
}

}  // namespace kiv::panel
