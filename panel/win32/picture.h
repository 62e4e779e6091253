// The panel's pictures: PNG resources decoded into premultiplied 32-bit bitmaps for a DPI, and drawn with
// their per-pixel transparency.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "panel/picture_scale.h"
#include "panel/win32/gdi_owners.h"

namespace kiv::panel::win32 {

enum class PanelPicture {
    TitleBar,         // ImTitleBar, 389 x 32
    Title,            // ImTitle, 194 x 25
    Close,            // Imclose, 27 x 26
    SwitchOn,         // imON, 32 x 32
    SwitchOff,        // imOFF, 32 x 32
    HelpEnabled,      // Imenable, 20 x 20
    HelpDisabled,     // Imdisable, 20 x 20
    ResetReleased,    // Imdef_release, 175 x 40
    ResetPressed,     // Imdef_press, 175 x 40
    ResetDisabled,    // Imdef while the group is greyed, 175 x 40
    PopupBackground,  // the help pop-ups' Image2, 1224 x 235
    PopupClose,       // the help pop-ups' Image1, 27 x 27
};

inline constexpr std::array kPanelPictures{
    PanelPicture::TitleBar,      PanelPicture::Title,           PanelPicture::Close,
    PanelPicture::SwitchOn,      PanelPicture::SwitchOff,       PanelPicture::HelpEnabled,
    PanelPicture::HelpDisabled,  PanelPicture::ResetReleased,   PanelPicture::ResetPressed,
    PanelPicture::ResetDisabled, PanelPicture::PopupBackground, PanelPicture::PopupClose,
};

// The resource type of the pictures: "PNG".
inline constexpr const wchar_t* kPictureResourceType = L"PNG";

// The picture's size at 96 DPI.
PixelSize designSize(PanelPicture picture);
// Its size at dpi: the design size scaled and rounded.
PixelSize pictureSize(PanelPicture picture, unsigned dpi);
// The name of the resource that holds the picture as drawn for one of kDrawnDpis, e.g. "TITLEBAR_144".
const wchar_t* pictureResourceName(PanelPicture picture, unsigned drawnDpi);

// A decoded picture: a top-down 32-bit DIB section of premultiplied BGRA. Move-only.
class Picture {
  public:
    Picture() noexcept = default;
    Picture(unique_hbitmap bitmap, PixelSize size) noexcept;

    explicit operator bool() const noexcept { return static_cast<bool>(bitmap_); }
    PixelSize size() const noexcept { return size_; }
    int width() const noexcept { return size_.width; }
    int height() const noexcept { return size_.height; }
    HBITMAP bitmap() const noexcept { return bitmap_.get(); }

    // Blends the picture onto dc by its per-pixel alpha, at its own size with its top left at (x, y).
    bool draw(HDC dc, int x, int y) const noexcept;
    // The same, stretched into dest.
    bool draw(HDC dc, const RECT& dest) const noexcept;

  private:
    unique_hbitmap bitmap_;
    PixelSize size_;
};

// The picture for dpi: the resource drawn for that DPI, or the nearest larger one resampled to
// pictureSize(picture, dpi). Empty when the resource is missing or cannot be decoded.
Picture loadPicture(HMODULE module, PanelPicture picture, unsigned dpi) noexcept;

// A picture of premultiplied pixels drawn in code. Empty on failure.
Picture pictureFromPixels(const PixelImage& image) noexcept;

// Any PNG resource of the given type and name, decoded at its own size, or resampled to size when size is
// not empty. Empty on any failure.
Picture loadPngResource(HMODULE module, const wchar_t* type, const wchar_t* name,
                        PixelSize size = {}) noexcept;

}  // namespace kiv::panel::win32
