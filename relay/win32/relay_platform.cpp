/*
 * Carries out the relay's requests with window-manager and power calls. Window and registration
 * handles travel through the relay as plain integer ids, cast back here before use; a null handle
 * becomes an empty optional. The relay window must be set before registration, as CRelayDlg does
 * while handling WM_INITDIALOG.
 */
#include "relay_platform.h"

#include <string>

namespace kiv::relay::win32 {

namespace {
// The views name constant, terminated texts.
const wchar_t* text(std::wstring_view view) noexcept {
    return view.data();
}
}  // namespace

bool Win32RelayPlatform::relayWindowExists() {
    // A null title matches any title, so the class name alone decides.
    return FindWindowW(text(kRelayClass), nullptr) != nullptr;
}

std::optional<WindowId> Win32RelayPlatform::findTarget() {
    HWND target = FindWindowW(text(kTargetClass), text(kTargetTitle));
    if (!target) return std::nullopt;
    return WindowId{reinterpret_cast<std::uintptr_t>(target)};
}

void Win32RelayPlatform::post(WindowId target, const PostedMessage& message) {
    // Posted, never sent: the relay does not wait for the outside program and expects nothing back.
    PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(target)), message.message, message.wParam,
                 message.lParam);
}

void Win32RelayPlatform::showNotFound() {
    MessageBoxW(relayWindow_, text(kNotFoundText), L"", MB_OK);
}

std::optional<NotificationId> Win32RelayPlatform::registerSuspendResume() {
    // With this flag the system delivers suspend and resume to the window as WM_POWERBROADCAST,
    // which CRelayDlg handles.
    HPOWERNOTIFY registration = RegisterSuspendResumeNotification(relayWindow_, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!registration) return std::nullopt;
    return NotificationId{reinterpret_cast<std::uintptr_t>(registration)};
}

void Win32RelayPlatform::unregisterSuspendResume(NotificationId registration) {
    UnregisterSuspendResumeNotification(
        reinterpret_cast<HPOWERNOTIFY>(static_cast<std::uintptr_t>(registration)));
}

}  // namespace kiv::relay::win32
