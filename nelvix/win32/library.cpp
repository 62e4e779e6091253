// Nelvix.dll: the registration call, the library thread that watches the HID interfaces, and the library's
// entry point.
//
// The thread starts with the first registration and runs until a registration with no filters ends it or
// the process ends. It holds a reference to the library's module while it runs, so that a FreeLibrary of
// the program's last reference cannot take the code away under it; it drops that reference as it ends, in
// one call that returns to none of the library's code. The entry point therefore never waits for the
// thread: it runs under the loader lock, which the ending thread needs too.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "nelvix.h"
#include "watcher_window.h"
#include "win/handles.h"

using kiv::nelvix::DeviceFilter;
using kiv::nelvix::win32::WatcherClass;
using kiv::nelvix::win32::WatcherWindow;

namespace {

// Serialises registrations. Entered again by the same thread when a registration comes from inside a send
// that reached it while it waited for the watcher.
CRITICAL_SECTION lock;
// The watcher thread and its window while it runs.
HANDLE watcherThread = nullptr;
HWND watcherWindow = nullptr;

class LockGuard {
  public:
    LockGuard() noexcept { EnterCriticalSection(&lock); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    ~LockGuard() { LeaveCriticalSection(&lock); }
};

// What the starting thread hands to the watcher thread; valid until the watcher sets started.
struct WatcherStart {
    HMODULE module = nullptr;
    HANDLE started = nullptr;
    HWND window = nullptr;
};

DWORD WINAPI watcherMain(void* parameter) {
    auto* start = static_cast<WatcherStart*>(parameter);
    const HMODULE module = start->module;
    {
        WatcherClass windowClass(module);
        WatcherWindow watcher;
        if (windowClass && watcher.create(module)) start->window = watcher.hwnd();
        const bool running = start->window != nullptr;
        SetEvent(start->started);
        if (running) {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        }
    }  // the window, its notification and its class are gone before the module may go
    FreeLibraryAndExitThread(module, 0);
}

// Forgets a watcher that ended by itself (its loop failed); true while one runs.
bool watcherRunning() noexcept {
    if (watcherThread && WaitForSingleObject(watcherThread, 0) != WAIT_TIMEOUT) {
        CloseHandle(watcherThread);
        watcherThread = nullptr;
        watcherWindow = nullptr;
    }
    return watcherThread != nullptr;
}

bool startWatcher() noexcept {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&watcherMain),
                            &module))
        return false;
    kiv::win::unique_handle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    WatcherStart start{module, started.get()};
    kiv::win::unique_handle thread(started ? CreateThread(nullptr, 0, &watcherMain, &start, 0, nullptr)
                                           : nullptr);
    if (!thread) {
        FreeLibrary(module);
        return false;
    }
    // The thread either reports its window or ends without one.
    const HANDLE waits[]{started.get(), thread.get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (!start.window) {
        WaitForSingleObject(thread.get(), INFINITE);
        return false;
    }
    watcherThread = thread.release();
    watcherWindow = start.window;
    return true;
}

void endWatcher() noexcept {
    if (!watcherRunning()) return;
    WatcherWindow::handOver(watcherWindow, WatcherWindow::Request{});
    // Not under the loader lock: this is the registration call, never the entry point.
    WaitForSingleObject(watcherThread, INFINITE);
    CloseHandle(watcherThread);
    watcherThread = nullptr;
    watcherWindow = nullptr;
}

}  // namespace

extern "C" uint32_t WINAPI NelvixRegisterDevices(HWND window, const NelvixDeviceFilter* filters,
                                                 uint32_t count) {
    if (!window || !IsWindow(window)) return NELVIX_ERROR_NO_WINDOW;
    if (!filters && count != 0) return NELVIX_ERROR_NO_FILTERS;
    try {
        WatcherWindow::Request request{window, std::vector<DeviceFilter>(count)};
        for (std::uint32_t i = 0; i < count; ++i)
            request.filters[i] = {filters[i].vendorId, filters[i].productId, filters[i].usagePage,
                                  filters[i].usage};

        LockGuard guard;
        if (count == 0) {
            endWatcher();
            return NELVIX_OK;
        }
        if (!watcherRunning() && !startWatcher()) return NELVIX_ERROR_WATCH_FAILED;
        return WatcherWindow::handOver(watcherWindow, request) ? NELVIX_OK : NELVIX_ERROR_WATCH_FAILED;
    } catch (...) {
        // A count that no memory can hold.
        return NELVIX_ERROR_WATCH_FAILED;
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void* reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Thread notifications stay on: the runtime linked into the library keeps per-thread data.
            InitializeCriticalSection(&lock);
            break;
        case DLL_PROCESS_DETACH:
            // At the end of the process (reserved set) the system has ended the watcher already; nothing is
            // touched. Unloaded by FreeLibrary, no watcher runs (it would hold the module), unless this is
            // the watcher itself dropping the last reference as it ends: only its handle is left to close.
            if (!reserved) {
                if (watcherThread) CloseHandle(watcherThread);
                watcherThread = nullptr;
                watcherWindow = nullptr;
                DeleteCriticalSection(&lock);
            }
            break;
        default:
            break;
    }
    return TRUE;
}
