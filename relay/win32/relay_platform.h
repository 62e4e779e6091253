// The relay's requests carried out by the system.
#pragma once

#include <windows.h>

#include "relay/power_relay.h"

namespace kiv::relay::win32 {

class Win32RelayPlatform : public RelayPlatform {
  public:
    // The relay window: owner of the "not find" box and recipient of the power notifications.
    void setRelayWindow(HWND window) noexcept { relayWindow_ = window; }

    bool relayWindowExists() override;
    std::optional<WindowId> findTarget() override;
    void post(WindowId target, const PostedMessage& message) override;
    void showNotFound() override;
    std::optional<NotificationId> registerSuspendResume() override;
    void unregisterSuspendResume(NotificationId registration) override;

  private:
    HWND relayWindow_ = nullptr;
};

}  // namespace kiv::relay::win32
