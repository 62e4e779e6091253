#include "watcher_window.h"

#include <dbt.h>

#include <algorithm>
#include <cstddef>
#include <span>

#include "hid_enumeration.h"
#include "nelvix.h"
#include "nelvix/device_change.h"

namespace kiv::nelvix::win32 {

std::atomic<const WatcherWindow::Request*> WatcherWindow::pending_{nullptr};

WatcherClass::WatcherClass(HINSTANCE module) noexcept : module_(module) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &kiv::win::WindowBase::procedureW;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kName;
    // A class of this name that someone else registered for this module would bring its own procedure:
    // then watching fails rather than run foreign code.
    registered_ = RegisterClassExW(&windowClass) != 0;
}

WatcherClass::~WatcherClass() {
    if (registered_) UnregisterClassW(kName, module_);
}

bool WatcherWindow::create(HINSTANCE module) noexcept {
    if (!createW(0, WatcherClass::kName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module)) return false;
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = hidInterfaceClass();
    notification_.reset(RegisterDeviceNotificationW(hwnd(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
    return static_cast<bool>(notification_);
}

bool WatcherWindow::handOver(HWND watcher, const Request& request) noexcept {
    // A registration made from inside a send that reached the registering thread while it waited here
    // hands over its own request; the outer one is restored afterwards.
    const Request* outer = pending_.exchange(&request);
    const LRESULT result = SendMessageW(watcher, kRequestMessage, 0, reinterpret_cast<LPARAM>(&request));
    pending_.store(outer);
    return result == 1;
}

LRESULT WatcherWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case kRequestMessage:
            return onRequest(lp);
        case WM_DEVICECHANGE:
            return onDeviceChange(wp, lp);
        case WM_CLOSE:
            return onClose();
        case WM_DESTROY:
            return onDestroy();
        default:
            return defaultProcedure(msg, wp, lp);
    }
}

LRESULT WatcherWindow::onRequest(LPARAM lp) noexcept {
    const auto* request = reinterpret_cast<const Request*>(lp);
    if (!request || request != pending_.load()) return 0;
    if (!request->window) {
        // The registration ends, and with it the thread: nothing is watched any more.
        notification_.reset();
        presence_.clear();
        target_ = nullptr;
        PostQuitMessage(0);
        return 1;
    }
    try {
        // A failed enumeration leaves nothing present; the next arrival enumerates again.
        auto present = enumerateHidInterfaces();
        auto interfaces = present ? readableInterfaces(std::move(*present)) : std::vector<HidInterface>{};
        const bool sameWindow = target_ == request->window;
        target_ = request->window;
        tell(sameWindow ? presence_.changeFilters(request->filters, std::move(interfaces))
                        : presence_.registerFilters(request->filters, std::move(interfaces)));
        return 1;
    } catch (...) {
        // Out of memory: no registration at all rather than half of one.
        presence_.clear();
        target_ = nullptr;
        return 0;
    }
}

LRESULT WatcherWindow::onDeviceChange(WPARAM event, LPARAM lp) noexcept {
    if (!target_ || !lp) return TRUE;
    // Every broadcast starts with its size; the reader checks the rest against it.
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lp);
    const std::size_t size = std::min<std::size_t>(header->dbch_size, kMaxBroadcastSize);
    try {
        const DeviceChange change =
            readDeviceChange(event, std::span(reinterpret_cast<const std::byte*>(lp), size));
        switch (change.kind) {
            case DeviceChange::Kind::Arrival:
                // The arrived interface is read together with all others: its device key comes from the same
                // listing, and an interface whose removal was missed is noticed gone.
                if (auto present = enumerateHidInterfaces())
                    tell(presence_.update(readableInterfaces(std::move(*present))));
                break;
            case DeviceChange::Kind::Removal:
                tell(presence_.removed(change.path));
                break;
            case DeviceChange::Kind::None:
                break;
        }
    } catch (...) {
        // Out of memory: this change is lost; the next enumeration sets the state right again.
    }
    return TRUE;
}

LRESULT WatcherWindow::onClose() noexcept {
    // Only the end of the registration ends the watcher.
    return 0;
}

LRESULT WatcherWindow::onDestroy() noexcept {
    // However the window goes, the thread must not wait on in a loop that nothing reaches any more.
    notification_.reset();
    PostQuitMessage(0);
    return 0;
}

void WatcherWindow::tell(PresenceChanges changes) const noexcept {
    // Posted, never sent: the registered window's thread is never waited for.
    for (std::uint32_t i = 0; i < changes.notReady; ++i)
        PostMessageW(target_, NELVIX_MSG_DEVICE_NOT_READY, 0, 0);
    for (std::uint32_t i = 0; i < changes.ready; ++i) PostMessageW(target_, NELVIX_MSG_DEVICE_READY, 0, 0);
}

}  // namespace kiv::nelvix::win32
