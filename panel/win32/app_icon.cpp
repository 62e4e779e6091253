#include "panel/win32/app_icon.h"

#include <commctrl.h>

namespace kiv::panel::win32 {

int smallIconSize(unsigned dpi) noexcept {
    return GetSystemMetricsForDpi(SM_CXSMICON, dpi);
}

int largeIconSize(unsigned dpi) noexcept {
    return GetSystemMetricsForDpi(SM_CXICON, dpi);
}

unique_hicon loadMainIcon(HINSTANCE module, int size) noexcept {
    if (size <= 0) return {};
    HICON icon = nullptr;
    // Scaling down from the next larger entry keeps the drawing sharp where no entry has the size.
    if (SUCCEEDED(LoadIconWithScaleDown(module, kMainIconName, size, size, &icon)) && icon)
        return unique_hicon(icon);
    return unique_hicon(
        static_cast<HICON>(LoadImageW(module, kMainIconName, IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace kiv::panel::win32
