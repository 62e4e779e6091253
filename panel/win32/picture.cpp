#include "panel/win32/picture.h"

namespace kiv::panel::win32 {

PixelSize designSize(PanelPicture) {
    return {};
}
PixelSize pictureSize(PanelPicture picture, unsigned dpi) {
    return scaleToDpi(designSize(picture), dpi);
}
const wchar_t* pictureResourceName(PanelPicture, unsigned) {
    return L"";
}

Picture::Picture(unique_hbitmap bitmap, PixelSize size) noexcept : bitmap_(std::move(bitmap)), size_(size) {}
bool Picture::draw(HDC, int, int) const noexcept {
    return false;
}
bool Picture::draw(HDC, const RECT&) const noexcept {
    return false;
}

Picture loadPicture(HMODULE, PanelPicture, unsigned) noexcept {
    return {};
}
Picture loadPngResource(HMODULE, const wchar_t*, const wchar_t*, PixelSize) noexcept {
    return {};
}

}  // namespace kiv::panel::win32
