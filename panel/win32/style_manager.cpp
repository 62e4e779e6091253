#include "panel/win32/style_manager.h"

namespace kiv::panel::win32 {

StyleLoad loadPanelStyle(HMODULE) noexcept {
    return {std::nullopt, StyleLoadError::Missing, L"not yet"};
}

PanelLook::PanelLook() noexcept = default;
PanelLook::PanelLook(const VisualStyle& style) noexcept : style_(style) {}
COLORREF PanelLook::windowFace() const noexcept {
    return GetSysColor(COLOR_BTNFACE);
}
HBRUSH PanelLook::windowBrush() const noexcept {
    return GetSysColorBrush(COLOR_BTNFACE);
}
COLORREF PanelLook::framePen() const noexcept {
    return GetSysColor(COLOR_BTNSHADOW);
}
COLORREF PanelLook::labelText(bool enabled) const noexcept {
    return GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}
COLORREF PanelLook::popupText() const noexcept {
    return GetSysColor(COLOR_WINDOWTEXT);
}
COLORREF PanelLook::popupBackground() const noexcept {
    return RGB(255, 255, 255);
}
HBRUSH PanelLook::popupBrush() const noexcept {
    return GetSysColorBrush(COLOR_WINDOW);
}
HBRUSH PanelLook::colourLabel(HDC, bool) const noexcept {
    return windowBrush();
}
void PanelLook::drawFrame(HDC, const RECT&, unsigned) const noexcept {}
LRESULT PanelLook::onTrackbarCustomDraw(const NMCUSTOMDRAW&, unsigned) const noexcept {
    return CDRF_DODEFAULT;
}

}  // namespace kiv::panel::win32
