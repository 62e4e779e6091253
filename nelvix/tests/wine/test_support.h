// What the library's Wine tests share: a window of the test that the library posts to, the library's
// watcher window, and device notifications laid out as the system sends them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nelvix.h"

namespace kiv::nelvix::testing {

// Wine's own virtual HID devices, which it lists through SetupAPI and the HID functions.
inline constexpr NelvixDeviceFilter kVirtualMouse{0x845E, 0x0001, 0x0001, 0x0002};
inline constexpr NelvixDeviceFilter kVirtualKeyboard{0x845E, 0x0002, 0x0001, 0x0006};
// The panel's mouse, which no test machine has.
inline constexpr NelvixDeviceFilter kPanelMouse{0x0B7C, 0x4E31, 0x000C, 0x0001};

using RegisterDevices = std::uint32_t(WINAPI*)(HWND, const NelvixDeviceFilter*, std::uint32_t);

// The library's export number 2, found as a program that loads the library at run time finds it.
RegisterDevices exportNumberTwo(HMODULE library);

// A message-only window of the calling thread; take() returns what was posted to it so far.
class TargetWindow {
  public:
    TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;
    ~TargetWindow();

    HWND hwnd() const noexcept { return window_; }
    // Every message from WM_USER up that waits for the window, in order; nothing else is touched.
    std::vector<UINT> take();

  private:
    HWND window_ = nullptr;
};

// This process's watcher window of the library, while its thread runs.
HWND findWatcher();

// A device-interface notification as the system lays it out. statedSize replaces the size in its header.
struct Notification {
    WPARAM event = 0x8000;  // DBT_DEVICEARRIVAL
    std::wstring path;
    DWORD deviceType = 5;           // DBT_DEVTYP_DEVICEINTERFACE
    std::optional<GUID> classGuid;  // the HID interface class unless given
    std::optional<DWORD> statedSize;
};
// Sends it to the watcher as the system does; the watcher's answer.
LRESULT sendNotification(HWND watcher, const Notification& notification);

// The path of the first present interface with these IDs, as the library's own enumeration lists it.
std::wstring interfacePath(std::uint32_t vendorId, std::uint32_t productId);

std::wstring upperCase(std::wstring text);

// The folder of the running test program, where the build puts the library and the programs.
std::wstring buildFolder();

}  // namespace kiv::nelvix::testing
