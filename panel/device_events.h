// The outside events the panel follows: the mouse's presence as the HID library reports it, suspend and
// resume, and the locking of the user's session. They decide when the tray icon shows and when the settings
// are read back into the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/settings_form.h"

namespace kiv::panel {

inline constexpr std::uint32_t kDeviceReadyMessage = 0x0600;
inline constexpr std::uint32_t kDeviceNotReadyMessage = 0x0700;
inline constexpr std::uint32_t kPowerBroadcastMessage = 0x0218;
inline constexpr std::uint32_t kSessionChangeMessage = 0x02B1;
// Accepted and ignored: no sender in this system, or the "/r" notification, which never reaches this window.
inline constexpr std::uint32_t kIgnoredMessages[] = {0x0401, 0x0402, 0x0511, 0x0800};

inline constexpr std::uintptr_t kResumeSuspend = 7;  // PBT_APMRESUMESUSPEND

// Timer1: the settings load after the latest ready report.
inline constexpr std::chrono::milliseconds kReadyDelay{1000};

// The USB ids and HID usage the panel registers with the library.
struct DeviceFilter {
    std::uint32_t vendorId;
    std::uint32_t productId;
    std::uint32_t usagePage;
    std::uint32_t usage;

    friend bool operator==(const DeviceFilter&, const DeviceFilter&) = default;
};
inline constexpr DeviceFilter kPanelDeviceFilter{0x0B7C, 0x4E31, 0x000C, 0x0001};
// A mouse of the user's "Mice" list is known by its mouse collection: generic desktop page, usage mouse.
inline constexpr std::uint32_t kListedMouseUsagePage = 0x01;
inline constexpr std::uint32_t kListedMouseUsage = 0x02;

// The filters the panel registers: its own first, then one per listed id (vendor and product from the id),
// each once.
std::vector<DeviceFilter> panelDeviceFilters(const std::vector<std::string>& listedIds);

// What the events do outside the settings rules.
class DeviceEventPlatform {
  public:
    virtual ~DeviceEventPlatform() = default;
    // Timer1: (re)started so that it fires once after the delay counted from now, or stopped.
    virtual void restartReadyTimer(std::chrono::milliseconds delay) = 0;
    virtual void stopReadyTimer() = 0;
    virtual void setTrayIconVisible(bool visible) = 0;
    virtual void hideSettingsWindow() = 0;
    virtual void debugOutput(std::wstring_view text) = 0;
};

// sessionLocked after a WM_WTSSESSION_CHANGE with this code; codes that mean nothing here keep it.
bool sessionLockedAfter(std::uintptr_t sessionChange, bool sessionLocked) noexcept;

class DeviceEvents {
  public:
    DeviceEvents(DeviceEventPlatform& platform, SettingsForm& form) noexcept
        : platform_(platform), form_(form) {}

    void DeviceReady();
    // Timer1 fired: the tray icon shows and the settings load; any error of the load is dropped.
    void Timer1Timer();
    void DeviceNotReady();
    // Loads the settings after a resume from suspend; its RegistryError goes on to the caller.
    void WMPowerBroadcast(std::uintptr_t event);
    void AppEvtMessage(std::uint32_t message, std::uintptr_t wParam) noexcept;

  private:
    DeviceEventPlatform& platform_;
    SettingsForm& form_;
};

}  // namespace kiv::panel
