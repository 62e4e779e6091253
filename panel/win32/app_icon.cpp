#include "panel/win32/app_icon.h"

namespace kiv::panel::win32 {

namespace {

using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);

// The common controls' own loader picks the next larger entry and scales it down, which keeps the drawing
// sharp where no entry has the size. The toolchain's import library lacks it, so it is looked up in the
// common controls already loaded (the version the program's manifest asks for).
LoadIconWithScaleDownFn scaleDownLoader() noexcept {
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (!controls) return nullptr;
    return reinterpret_cast<LoadIconWithScaleDownFn>(
        reinterpret_cast<void*>(GetProcAddress(controls, "LoadIconWithScaleDown")));
}

}  // namespace

int smallIconSize(unsigned dpi) noexcept {
    return GetSystemMetricsForDpi(SM_CXSMICON, dpi);
}

int largeIconSize(unsigned dpi) noexcept {
    return GetSystemMetricsForDpi(SM_CXICON, dpi);
}

unique_hicon loadMainIcon(HINSTANCE module, int size) noexcept {
    if (size <= 0) return {};
    HICON icon = nullptr;
    if (LoadIconWithScaleDownFn load = scaleDownLoader();
        load && SUCCEEDED(load(module, kMainIconName, size, size, &icon)) && icon)
        return unique_hicon(icon);
    return unique_hicon(
        static_cast<HICON>(LoadImageW(module, kMainIconName, IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace kiv::panel::win32
