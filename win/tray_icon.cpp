/*
 * Keeps one notification icon in step with the shell. wanted_ is what the program asked for,
 * added_ whether the shell is believed to have the icon; changes made while it is not added are
 * only stored and go out with the next add. Each call to the shell builds its structure afresh
 * from the stored fields.
 */
#include "tray_icon.h"

#include <algorithm>

namespace kiv::win {

UINT TrayIcon::taskbarCreatedMessage() noexcept {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

NOTIFYICONDATAW TrayIcon::data(UINT flags) const noexcept {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = owner_;
    icon.uID = id_;
    icon.uFlags = flags;
    icon.uCallbackMessage = callbackMessage_;
    icon.hIcon = icon_;
    // Cuts a long tip to leave room for the terminator, which the zeroed structure supplies: szTip
    // has 128 elements, so of 200 characters 127 are kept.
    const std::size_t length = std::min(tip_.size(), std::size(icon.szTip) - 1);
    std::copy_n(tip_.begin(), length, icon.szTip);
    icon.uVersion = NOTIFYICON_VERSION_4;
    return icon;
}

bool TrayIcon::add() noexcept {
    NOTIFYICONDATAW icon = data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    added_ = Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
    // The version belongs to the added icon, so it is set again after each add.
    if (added_) Shell_NotifyIconW(NIM_SETVERSION, &icon);
    return added_;
}

void TrayIcon::setIcon(HICON icon) noexcept {
    icon_ = icon;
    if (!added_) return;
    NOTIFYICONDATAW update = data(NIF_ICON);
    Shell_NotifyIconW(NIM_MODIFY, &update);
}

void TrayIcon::setTip(std::wstring_view tip) noexcept {
    try {
        tip_.assign(tip);
    } catch (...) {
        return;
    }
    if (!added_) return;
    NOTIFYICONDATAW update = data(NIF_TIP | NIF_SHOWTIP);
    Shell_NotifyIconW(NIM_MODIFY, &update);
}

bool TrayIcon::show() noexcept {
    wanted_ = true;
    return added_ || add();
}

bool TrayIcon::hide() noexcept {
    wanted_ = false;
    if (!added_) return true;
    NOTIFYICONDATAW icon = data(0);
    // Cleared whatever the shell answers, so a second hide returns true without asking it.
    added_ = false;
    return Shell_NotifyIconW(NIM_DELETE, &icon) != FALSE;
}

void TrayIcon::onTaskbarCreated() noexcept {
    added_ = false;
    if (!wanted_ || add()) return;
    // Any program can broadcast the message: where the shell still has the icon, the add is refused as a
    // duplicate, and the icon is still ours to change and to remove.
    NOTIFYICONDATAW icon = data(NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    added_ = Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
}

}  // namespace kiv::win
