/*
 * Turns outside notifications into tray icon and settings actions. A ready report starts a timer,
 * and its expiry shows the icon and loads the settings; a not-ready report cancels that timer and
 * hides icon and window. A resume loads at once, and session changes update the form's lock flag,
 * which LoadSettings checks before it opens the key.
 */
#include "panel/device_events.h"

#include <algorithm>
#include <exception>

#include "common/listed_mice.h"

namespace kiv::panel {

std::vector<DeviceFilter> panelDeviceFilters(const std::vector<std::string>& listedIds) {
    std::vector<DeviceFilter> filters{kPanelDeviceFilter};
    for (const std::string& id : listedIds) {
        const auto model = common::modelOfMouseId(id);
        if (!model) continue;
        const DeviceFilter filter{model->vendorId, model->productId, kListedMouseUsagePage,
                                  kListedMouseUsage};
        // Two ids with the same vendor and product give equal filters, because the usage pair is
        // fixed here.
        if (std::find(filters.begin(), filters.end(), filter) == filters.end()) filters.push_back(filter);
    }
    return filters;
}

bool sessionLockedAfter(std::uintptr_t sessionChange, bool sessionLocked) noexcept {
    switch (sessionChange) {
        case 1:  // WTS_CONSOLE_CONNECT
        case 5:  // WTS_SESSION_LOGON
        case 8:  // WTS_SESSION_UNLOCK
            return false;
        case 2:  // WTS_CONSOLE_DISCONNECT
        case 7:  // WTS_SESSION_LOCK
            return true;
        default:
            return sessionLocked;
    }
}

void DeviceEvents::DeviceReady() {
    // Restarting merges a burst of reports: ready at 0 ms and again at 400 ms gives one load at
    // 1400 ms.
    platform_.restartReadyTimer(kReadyDelay);
    platform_.debugOutput(L"Ready\n");
}

void DeviceEvents::Timer1Timer() {
    platform_.stopReadyTimer();
    try {
        // The icon comes before the load, so it stays visible when the load throws.
        platform_.setTrayIconVisible(true);
        form_.LoadSettings();
    } catch (const std::exception&) {
        // A load on the device's arrival is quiet: the user did not ask for it.
    }
}

void DeviceEvents::DeviceNotReady() {
    platform_.debugOutput(L"Not_Ready\n");
    // Without this a pending timer would bring the icon back after the device has gone.
    platform_.stopReadyTimer();
    try {
        platform_.setTrayIconVisible(false);
        platform_.hideSettingsWindow();
    } catch (const std::exception&) {
    }
}

void DeviceEvents::WMPowerBroadcast(std::uintptr_t event) {
    if (event == kResumeSuspend) form_.LoadSettings();
}

void DeviceEvents::AppEvtMessage(std::uint32_t message, std::uintptr_t wParam) noexcept {
    if (message == kSessionChangeMessage)
        form_.sessionLocked = sessionLockedAfter(wParam, form_.sessionLocked);
}

}  // namespace kiv::panel
