// The program icon "MAINICON" at the size a DPI asks, for the window and the tray.
#pragma once

#include <windows.h>

#include "panel/win32/gdi_owners.h"

namespace kiv::panel::win32 {

inline constexpr const wchar_t* kMainIconName = L"MAINICON";

// The system's small (tray, caption) and large (Alt+Tab) icon sizes at dpi.
int smallIconSize(unsigned dpi) noexcept;
int largeIconSize(unsigned dpi) noexcept;

// "MAINICON" of module at size x size pixels: the drawn entry of that size, else a larger one scaled down.
// Empty when the module has no such icon.
unique_hicon loadMainIcon(HINSTANCE module, int size) noexcept;

}  // namespace kiv::panel::win32
