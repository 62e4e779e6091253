/*
 * Stands in for both neighbours of the library in a test: the program that registers a window and
 * the system that reports devices. A test registers a TargetWindow through the function from
 * exportNumberTwo, finds the watcher with findWatcher and passes it made-up changes with
 * sendNotification. That call returns only after the watcher has handled the change, so what it
 * posted can then be collected with take() on the window's own thread.
 */
#include "test_support.h"

#include <dbt.h>

#include <cwctype>
#include <filesystem>

#include "nelvix/win32/hid_enumeration.h"
#include "win/module_path.h"

namespace kiv::nelvix::testing {

namespace {
constexpr wchar_t kTargetClass[] = L"NelvixTestTarget";
}

TargetWindow::TargetWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTargetClass;
    RegisterClassExW(&windowClass);  // once per process; later calls find it there
    window_ = CreateWindowExW(0, kTargetClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
}

TargetWindow::~TargetWindow() {
    if (window_) DestroyWindow(window_);
}

std::vector<UINT> TargetWindow::take() {
    std::vector<UINT> messages;
    // Messages are removed without being dispatched, so the window procedure never sees them.
    MSG msg;
    while (PeekMessageW(&msg, window_, WM_USER, 0xFFFF, PM_REMOVE)) messages.push_back(msg.message);
    return messages;
}

RegisterDevices exportNumberTwo(HMODULE library) {
    // Looked up by ordinal, not by name; a missing export gives null, which the casts keep.
    const FARPROC address = GetProcAddress(library, MAKEINTRESOURCEA(2));
    // Through the generic function type, as every caller of GetProcAddress must.
    return reinterpret_cast<RegisterDevices>(reinterpret_cast<void (*)()>(address));
}

HWND findWatcher() {
    // Tests run side by side: another test process's watcher is not this one's.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"NelvixWatcher", nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, L"NelvixWatcher", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

LRESULT sendNotification(HWND watcher, const Notification& notification) {
    constexpr std::size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    const std::size_t size = kNameOffset + (notification.path.size() + 1) * sizeof(wchar_t);
    // Rounded up to whole DWORDs for alignment, plus one spare. A 3-character path gives 28 + 4 *
    // 2 = 36 bytes, so 10 DWORDs; the zero fill terminates the path.
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD) + 1, 0);
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
    // Only the header changes: the buffer keeps the size that the path needs.
    broadcast->dbcc_size = notification.statedSize.value_or(static_cast<DWORD>(size));
    broadcast->dbcc_devicetype = notification.deviceType;
    broadcast->dbcc_classguid = notification.classGuid.value_or(
        GUID{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}});
    std::copy(notification.path.begin(), notification.path.end(), broadcast->dbcc_name);
    return SendMessageW(watcher, WM_DEVICECHANGE, notification.event, reinterpret_cast<LPARAM>(broadcast));
}

std::wstring interfacePath(std::uint32_t vendorId, std::uint32_t productId) {
    if (const auto found = win32::enumerateHidInterfaces())
        for (const auto& reading : *found)
            if (reading.readable() && reading.hid.vendorId == vendorId && reading.hid.productId == productId)
                return reading.hid.path;
    // Empty when the listing fails or no readable interface matches.
    return {};
}

std::wstring upperCase(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::wstring buildFolder() {
    // No trailing separator, so callers add their own before a file name.
    return std::filesystem::path(kiv::win::modulePath()).parent_path().wstring();
}

}  // namespace kiv::nelvix::testing
