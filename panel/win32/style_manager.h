// The panel's visual style: read from the program's resources and turned into what the windows paint with.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>
#include <string>

#include "panel/visual_style.h"
#include "panel/win32/gdi_owners.h"

namespace kiv::panel::win32 {

// Where the style lives among the resources: type "VCLSTYLE", name "SMOKEYQUARTZKAMRI".
inline constexpr const wchar_t* kStyleResourceType = L"VCLSTYLE";
inline constexpr const wchar_t* kStyleResourceName = L"SMOKEYQUARTZKAMRI";

enum class StyleLoadError {
    None,
    Missing,    // the module has no such resource, or it cannot be read
    Malformed,  // the resource is there but is not a well-formed "Smokey Quartz Kamri" style
};

struct StyleLoad {
    std::optional<VisualStyle> style;
    StyleLoadError error = StyleLoadError::None;
    std::wstring message;  // for the error box; empty without an error
};

// Reads and parses the style "Smokey Quartz Kamri" from module's resources.
StyleLoad loadPanelStyle(HMODULE module) noexcept;

// The colours, brushes and custom drawing of the panel's windows: from a style, or the system's own
// colours (the default look) when there is none.
class PanelLook {
  public:
    PanelLook() noexcept;  // the default look
    explicit PanelLook(const VisualStyle& style) noexcept;
    PanelLook(PanelLook&&) noexcept = default;
    PanelLook& operator=(PanelLook&&) noexcept = default;

    bool styled() const noexcept { return style_.has_value(); }

    COLORREF windowFace() const noexcept;
    HBRUSH windowBrush() const noexcept;  // owned by the look (a system brush for the default look)
    COLORREF framePen() const noexcept;
    COLORREF labelText(bool enabled) const noexcept;
    COLORREF popupText() const noexcept;
    COLORREF popupBackground() const noexcept;
    HBRUSH popupBrush() const noexcept;

    // The answer to WM_CTLCOLORSTATIC for a label on the settings window: text colour for enabled or greyed,
    // transparent text background, the window's brush.
    HBRUSH colourLabel(HDC dc, bool enabled) const noexcept;

    // The settings window's border: a frame of the frame colour, 3 design pixels wide, inside rect.
    void drawFrame(HDC dc, const RECT& rect, unsigned dpi) const noexcept;

    // The answer to a trackbar's NM_CUSTOMDRAW: channel, ticks and thumb (at rest, hot, pressed, disabled)
    // painted from the palette, sized for dpi. The default look leaves the drawing to the trackbar.
    LRESULT onTrackbarCustomDraw(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept;

  private:
    void paintChannel(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept;
    void paintTicks(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept;
    void paintThumb(const NMCUSTOMDRAW& draw, unsigned dpi) const noexcept;

    std::optional<VisualStyle> style_;
    unique_hbrush windowBrush_;
    unique_hbrush frameBrush_;
    unique_hbrush popupBrush_;
};

}  // namespace kiv::panel::win32
