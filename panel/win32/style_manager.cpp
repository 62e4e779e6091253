/*
 * Turns the style resource into a palette and paints the panel with it. loadPanelStyle reports a
 * missing or malformed resource as a result with a message; a PanelLook built from a parsed style
 * keeps its own copy and makes its brushes once. The colour getters fall back to system colours
 * without a style, whereas the slider painters read the palette unchecked and rely on
 * onTrackbarCustomDraw to turn an unstyled look away first.
 */
#include "panel/win32/style_manager.h"

#include <algorithm>
#include <string_view>

#include "panel/slider_art.h"
#include "panel/win32/picture.h"

namespace kiv::panel::win32 {

namespace {

COLORREF toColorref(Colour c) {
    return RGB(c.red, c.green, c.blue);
}

std::wstring widen(std::string_view utf8) {
    // MultiByteToWideChar treats a zero length as an error, so empty text is answered before it is
    // called.
    if (utf8.empty()) return {};
    // The first call only measures and the second fills. With an explicit input length no
    // terminating null is counted, and a failed measurement gives an empty string.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

// Every bit of style must be set, so a style whose value is zero, such as TBS_HORZ, would match
// any window.
bool hasStyle(HWND window, DWORD style) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & style) == style;
}

// The thumb's state as the panel shows it. Some versions of the control report a drag as hot, so a drag is
// recognised by the control holding the mouse, and the hover by the cursor over the thumb.
ThumbState thumbState(const NMCUSTOMDRAW& draw) {
    HWND trackbar = draw.hdr.hwndFrom;
    // The order of the tests matters: a dragged thumb usually has the cursor over it as well, so
    // Pressed must be decided before Hot, and Disabled before both.
    if ((draw.uItemState & CDIS_DISABLED) || !IsWindowEnabled(trackbar)) return ThumbState::Disabled;
    if ((draw.uItemState & CDIS_SELECTED) || GetCapture() == trackbar) return ThumbState::Pressed;
    POINT cursor{};
    if ((draw.uItemState & CDIS_HOT) ||
        (GetCursorPos(&cursor) && ScreenToClient(trackbar, &cursor) && PtInRect(&draw.rc, cursor)))
        return ThumbState::Hot;
    return ThumbState::Normal;
}

// Swaps rows in place from the outside in: with 5 rows, 0 changes with 4 and 1 with 3, while row 2
// stays. An image of one row or none is left as it is.
void flipRows(PixelImage& image) {
    const auto width = static_cast<std::size_t>(image.size.width);
    for (int top = 0, bottom = image.size.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(top * width),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * width),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * width));
}

// An opaque ExtTextOutW without text fills the rectangle with the background colour, so no brush
// is needed; the old colour is put back for the DC's next user.
void fill(HDC dc, const RECT& rect, COLORREF colour) {
    COLORREF previous = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, previous);
}

}  // namespace

StyleLoad loadPanelStyle(HMODULE module) noexcept {
    try {
        // Each step runs only if the one before it succeeded, so the single null check on data
        // covers all three.
        HRSRC found = FindResourceW(module, kStyleResourceName, kStyleResourceType);
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const void* data = loaded ? LockResource(loaded) : nullptr;
        if (!data)
            return {std::nullopt, StyleLoadError::Missing,
                    L"The visual style \"Smokey Quartz Kamri\" is missing from the program's resources "
                    L"(VCLSTYLE SMOKEYQUARTZKAMRI)."};
        // Resource data carries no terminating null, so its length comes from SizeofResource; the
        // view points at the loaded resource without copying it.
        std::string_view text(static_cast<const char*>(data), SizeofResource(module, found));
        StyleParseResult parsed = parseVisualStyle(text, kSmokeyQuartzKamri);
        if (!parsed.style)
            return {
                std::nullopt, StyleLoadError::Malformed,
                L"The visual style \"Smokey Quartz Kamri\" cannot be applied: " + widen(parsed.error.text())};
        return {std::move(parsed.style), StyleLoadError::None, {}};
    } catch (...) {
        return {std::nullopt, StyleLoadError::Missing,
                L"The visual style \"Smokey Quartz Kamri\" cannot be read: out of memory."};
    }
}

PanelLook::PanelLook() noexcept = default;

PanelLook::PanelLook(const VisualStyle& style) noexcept : style_(style) {
    windowBrush_.reset(CreateSolidBrush(toColorref(style.windowFace)));
    frameBrush_.reset(CreateSolidBrush(toColorref(style.framePen)));
    popupBrush_.reset(CreateSolidBrush(toColorref(style.popupBackground)));
}

COLORREF PanelLook::windowFace() const noexcept {
    return style_ ? toColorref(style_->windowFace) : GetSysColor(COLOR_BTNFACE);
}

HBRUSH PanelLook::windowBrush() const noexcept {
    // Tests the brush, not the style: a styled look whose brush could not be created still returns
    // a usable system brush.
    return windowBrush_ ? windowBrush_.get() : GetSysColorBrush(COLOR_BTNFACE);
}

COLORREF PanelLook::framePen() const noexcept {
    return style_ ? toColorref(style_->framePen) : GetSysColor(COLOR_BTNSHADOW);
}

COLORREF PanelLook::labelText(bool enabled) const noexcept {
    if (style_) return toColorref(enabled ? style_->labelText : style_->labelTextDisabled);
    return GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
}

COLORREF PanelLook::popupText() const noexcept {
    return style_ ? toColorref(style_->popupText) : GetSysColor(COLOR_WINDOWTEXT);
}

COLORREF PanelLook::popupBackground() const noexcept {
    return style_ ? toColorref(style_->popupBackground) : RGB(255, 255, 255);
}

HBRUSH PanelLook::popupBrush() const noexcept {
    return popupBrush_ ? popupBrush_.get() : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

HBRUSH PanelLook::colourLabel(HDC dc, bool enabled) const noexcept {
    SetTextColor(dc, labelText(enabled));
    SetBkColor(dc, windowFace());
    SetBkMode(dc, TRANSPARENT);
    return windowBrush();
}

void PanelLook::drawFrame(HDC dc, const RECT& rect, unsigned dpi) const noexcept {
    const int width = scaleToDpi(3, dpi);
    const COLORREF colour = framePen();
    fill(dc, RECT{rect.left, rect.top, rect.right, rect.top + width}, colour);
    fill(dc, RECT{rect.left, rect.bottom - width, rect.right, rect.bottom}, colour);
    fill(dc, RECT{rect.left, rect.top, rect.left + width, rect.bottom}, colour);
    fill(dc, RECT{rect.right - width, rect.top, rect.right, rect.bottom}, colour);
}

LRESULT PanelLook::onTrackbarCustomDraw(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept {
    // Only the panel's horizontal sliders are painted; anything else keeps the control's own look.
    if (!style_ || hasStyle(draw.hdr.hwndFrom, TBS_VERT)) return CDRF_DODEFAULT;
    // The trackbar announces its channel, ticks and thumb separately only when this first stage
    // asks for it.
    if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    switch (draw.dwItemSpec) {
        case TBCD_CHANNEL:
            paintChannel(draw, dpi);
            // Keeps the control from drawing its own channel over the painted one.
            return CDRF_SKIPDEFAULT;
        case TBCD_TICS:
            paintTicks(draw, dpi);
            return CDRF_SKIPDEFAULT;
        case TBCD_THUMB:
            paintThumb(draw, dpi);
            return CDRF_SKIPDEFAULT;
        default:
            return CDRF_DODEFAULT;
    }
}

void PanelLook::paintChannel(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept {
    // A groove at least 5 design pixels deep, centred on the control's own channel.
    const int width = draw.rc.right - draw.rc.left;
    // For a channel from 10 to 14 and a scaled minimum of 5, height becomes 5 and top (10 + 14 -
    // 5) / 2 = 9, so the groove covers rows 9 to 13.
    const int height = std::max<int>(draw.rc.bottom - draw.rc.top, scaleToDpi(5, dpi));
    const int top = (draw.rc.top + draw.rc.bottom - height) / 2;
    // An exception leaving a noexcept function would end the process, so a failure here costs only
    // the groove in this paint.
    try {
        Picture groove = pictureFromPixels(
            drawSliderChannel({width, height}, style_->sliderChannel, style_->sliderChannelEdge, dpi));
        groove.draw(draw.hdc, draw.rc.left, top);
    } catch (...) {
    }
}

void PanelLook::paintTicks(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept {
    HWND trackbar = draw.hdr.hwndFrom;
    RECT channel{}, thumb{};
    SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const auto rangeMin = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMIN, 0, 0));
    const auto rangeMax = static_cast<int>(SendMessageW(trackbar, TBM_GETRANGEMAX, 0, 0));
    const int thumbWidth = thumb.right - thumb.left;
    // The top of the thumb's box, whichever position it stands at.
    const LONG_PTR style = GetWindowLongPtrW(trackbar, GWL_STYLE);
    // TBS_BOTTOM is zero and cannot be tested, so ticks go below whenever TBS_TOP is absent;
    // TBS_BOTH turns on both sides.
    const bool above = (style & TBS_TOP) || (style & TBS_BOTH);
    const bool below = !(style & TBS_TOP) || (style & TBS_BOTH);
    const int lineWidth = std::max(1, scaleToDpi(1, dpi));
    // Where the control leaves too little room above the thumb, the ticks come closer to it rather than
    // leave the control.
    const int gap = above
                        ? std::clamp(static_cast<int>(thumb.top) - scaleToDpi(4, dpi), 0, scaleToDpi(2, dpi))
                        : scaleToDpi(2, dpi);
    const COLORREF colour =
        toColorref(IsWindowEnabled(trackbar) ? style_->sliderTick : style_->sliderTickDisabled);

    auto tick = [&](int position, bool end) {
        // Moves the line left by half its width to centre it on the position: a width of 3 starts
        // 1 pixel earlier, a width of 1 does not move.
        const int x = sliderTickX(channel.left, channel.right, thumbWidth, rangeMin, rangeMax, position) -
                      lineWidth / 2;
        const int length = scaleToDpi(end ? 4 : 3, dpi);
        // With the thumb's top at 5 and scaled sizes of 4 and 2, gap is 1: an end tick 4 long
        // fills rows 0 to 3, an inner one 3 long rows 1 to 3.
        if (above) fill(draw.hdc, RECT{x, thumb.top - gap - length, x + lineWidth, thumb.top - gap}, colour);
        if (below)
            fill(draw.hdc, RECT{x, thumb.bottom + gap, x + lineWidth, thumb.bottom + gap + length}, colour);
    };
    tick(rangeMin, true);
    tick(rangeMax, true);
    // The ticks between the ends, as the control keeps them (every position with automatic ticks).
    const auto count = static_cast<int>(SendMessageW(trackbar, TBM_GETNUMTICS, 0, 0));
    // The array belongs to the trackbar and must not be freed; it is null when there are no ticks
    // to report.
    const auto* inner = reinterpret_cast<const DWORD*>(SendMessageW(trackbar, TBM_GETPTICS, 0, 0));
    // The count includes the two end ticks but the array leaves them out: a range of 0 to 10 with
    // a tick at every position counts 11 and lists 9.
    for (int i = 0; inner && i < count - 2; ++i) tick(static_cast<int>(inner[i]), false);
}

void PanelLook::paintThumb(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept {
    const PixelSize size{draw.rc.right - draw.rc.left, draw.rc.bottom - draw.rc.top};
    if (size.width <= 0 || size.height <= 0) return;
    try {
        PixelImage image =
            drawSliderThumb(size, thumbColour(*style_, thumbState(draw)), style_->sliderThumbEdge, dpi);
        // The image is used as drawn for sliders with TBS_TOP and turned upside down for the
        // others, including those with TBS_BOTH alone.
        if (!hasStyle(draw.hdr.hwndFrom, TBS_TOP)) flipRows(image);
        pictureFromPixels(image).draw(draw.hdc, draw.rc.left, draw.rc.top);
    } catch (...) {
    }
}

}  // namespace kiv::panel::win32
