#include "relay_dialog.h"

#include "resource.h"

namespace kiv::relay::win32 {

void CRelayDlg::run(HINSTANCE instance) noexcept {
    runModal(instance, IDD_RELAY);
}

INT_PTR CRelayDlg::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_POWERBROADCAST:
            return OnPowerBroadcast(wp, lp);
        case WM_WINDOWPOSCHANGED:
            return OnWindowPosChanged();
        case WM_COMMAND:
            return OnCommand(wp);
        case WM_DESTROY:
            return OnDestroy();
        default:
            return FALSE;
    }
}

INT_PTR CRelayDlg::OnInitDialog() noexcept {
    // The window exists: a start from now on finds it.
    startLock_.release();
    platform_.setRelayWindow(hwnd());
    relay_.onInitDialog();
    MoveWindow(hwnd(), 0, 0, 0, 0, TRUE);
    // A tool window gets no taskbar button.
    const LONG exStyle = GetWindowLongW(hwnd(), GWL_EXSTYLE);
    SetWindowLongW(hwnd(), GWL_EXSTYLE, (exStyle & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    ShowWindow(hwnd(), SW_HIDE);
    return TRUE;
}

INT_PTR CRelayDlg::OnPowerBroadcast(WPARAM eventCode, LPARAM eventData) noexcept {
    relay_.onPowerBroadcast(eventCode, eventData);
    return handled(0);
}

INT_PTR CRelayDlg::OnWindowPosChanged() noexcept {
    // A modal dialog is shown once when its message queue first goes idle, and anyone may show or move a
    // window: every change is undone at once, so the window is never seen.
    hide();
    return handled(0);
}

INT_PTR CRelayDlg::OnCommand(WPARAM command) noexcept {
    switch (LOWORD(command)) {
        case kOkCommand:
            EndDialog(hwnd(), kOkCommand);
            return TRUE;
        // The hidden button, the Escape key and a close request all arrive here; the relay keeps running.
        case kCancelCommand:
            relay_.onCancelCommand();
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CRelayDlg::OnDestroy() noexcept {
    relay_.onDestroy();
    return FALSE;
}

void CRelayDlg::hide() noexcept {
    // Moving and hiding raise this same notification again; the flag and the placement check end the turn.
    if (hiding_) return;
    RECT rect{};
    GetWindowRect(hwnd(), &rect);
    const Placement placement{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                              IsWindowVisible(hwnd()) != FALSE};
    if (!needsHiding(placement)) return;
    hiding_ = true;
    MoveWindow(hwnd(), 0, 0, 0, 0, TRUE);
    ShowWindow(hwnd(), SW_HIDE);
    hiding_ = false;
}

}  // namespace kiv::relay::win32
