// An icon in the notification area, owned by a window, in the shell's version 4 protocol.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace kiv::win {

class TrayIcon {
  public:
    // The shell reports the icon's mouse events to owner as callbackMessage, with the event in the low word
    // of lParam and the icon's anchor point in wParam.
    TrayIcon(HWND owner, UINT id, UINT callbackMessage) noexcept
        : owner_(owner), id_(id), callbackMessage_(callbackMessage) {}
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { hide(); }

    // The message the shell broadcasts when it (re)starts; the icons must then be added again.
    static UINT taskbarCreatedMessage() noexcept;

    void setIcon(HICON icon) noexcept;
    void setTip(std::wstring_view tip) noexcept;

    // Shows or hides the icon; false when the shell refused. A shown icon that the shell lost comes back
    // through onTaskbarCreated.
    bool show() noexcept;
    bool hide() noexcept;
    bool visible() const noexcept { return wanted_; }
    bool added() const noexcept { return added_; }

    // The shell started anew: adds the icon again when it is meant to be shown.
    void onTaskbarCreated() noexcept;

  private:
    NOTIFYICONDATAW data(UINT flags) const noexcept;
    bool add() noexcept;

    HWND owner_;
    UINT id_;
    UINT callbackMessage_;
    HICON icon_ = nullptr;
    std::wstring tip_;
    bool wanted_ = false;
    bool added_ = false;
};

}  // namespace kiv::win
