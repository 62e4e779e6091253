#include "program_icons.h"

#include <shellapi.h>
#include <shlobj.h>

namespace kiv::exclude::win32 {

unique_hicon programIcon(const std::u16string& imagePath, int size) noexcept {
    HICON icon = nullptr;
    const auto sizes = static_cast<UINT>(MAKELONG(size, size));
    if (SHDefExtractIconW(reinterpret_cast<const wchar_t*>(imagePath.c_str()), 0, 0, &icon, nullptr, sizes) ==
            S_OK &&
        icon)
        return unique_hicon(icon);
    // A copy of the shared system icon, so that every icon here is destroyed alike.
    return unique_hicon(
        static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, size, size, 0)));
}

}  // namespace kiv::exclude::win32
