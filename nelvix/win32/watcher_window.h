// The library thread's message-only window. The system's device notifications for the HID interface class
// arrive here, and registrations are handed over to it, so that all device state lives on this one thread
// and is never locked.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "nelvix/device_presence.h"
#include "win/unique_res.h"
#include "win/window_base.h"

namespace kiv::nelvix::win32 {

using unique_devnotify = kiv::win::unique_res<HDEVNOTIFY, &::UnregisterDeviceNotification>;

// The watcher's window class, registered with the library's own module for the life of the thread.
class WatcherClass {
  public:
    static constexpr wchar_t kName[] = L"NelvixWatcher";

    explicit WatcherClass(HINSTANCE module) noexcept;
    WatcherClass(const WatcherClass&) = delete;
    WatcherClass& operator=(const WatcherClass&) = delete;
    ~WatcherClass();

    explicit operator bool() const noexcept { return registered_; }

  private:
    HINSTANCE module_;
    bool registered_;
};

class WatcherWindow final : public kiv::win::WindowBase {
  public:
    // A registration for the window, or its end (window nullptr).
    struct Request {
        HWND window = nullptr;
        std::vector<DeviceFilter> filters;
    };

    // Handed over by a send from the registering thread; the result is 1 when the request took effect.
    static constexpr UINT kRequestMessage = WM_APP + 0x60;

    // Creates the window and registers it for the arrivals and removals of HID interfaces.
    bool create(HINSTANCE module) noexcept;

    // Sends request to the watcher window and returns once the watcher has dealt with it. Only a request
    // handed over this way is read: the window is a target that any program could send to.
    static bool handOver(HWND watcher, const Request& request) noexcept;

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    LRESULT onRequest(LPARAM lp) noexcept;
    LRESULT onDeviceChange(WPARAM event, LPARAM lp) noexcept;
    LRESULT onClose() noexcept;
    LRESULT onDestroy() noexcept;

    void tell(PresenceChanges changes) const noexcept;

    static std::atomic<const Request*> pending_;

    DevicePresence presence_;
    HWND target_ = nullptr;
    unique_devnotify notification_;
};

}  // namespace kiv::nelvix::win32
