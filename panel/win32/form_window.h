// The panel's small control layer: a borderless window that paints its own pictures, labels and frame
// (controls without windows of their own, painted in creation order) and turns mouse messages into each
// control's press, move, release and click. Windowed children (sliders, the focus button) sit on top.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/layout.h"
#include "panel/win32/gdi_owners.h"
#include "panel/win32/picture.h"
#include "panel/win32/style_manager.h"
#include "win/window_base.h"

namespace kiv::panel::win32 {

using unique_hfont = kiv::win::unique_res<HFONT, &::DeleteObject>;

// A control painted by its form. Bounds are client pixels at the form's current DPI.
struct GraphicControl {
    enum class Kind { frame, image, label };

    int id = -1;  // the form's own number for it
    Kind kind = Kind::image;
    Rect design;  // at 96 DPI
    RECT bounds{};
    bool visible = true;
    bool enabled = true;
    bool takesMouse = true;
    bool stretch = false;  // images: drawn into the bounds, else at their own size
    const Picture* picture = nullptr;
    const Picture* disabledPicture = nullptr;  // images: shown instead while disabled, when there is one
    std::wstring text;                         // labels: one line, not clipped to the bounds
    int fontPixels = 0;                        // labels: character height at 96 DPI
    TextAlign align = TextAlign::left;
    bool popupText = false;  // labels of a help pop-up: the pop-up's text colour
};

class FormWindow : public kiv::win::WindowBase {
  public:
    // Registers a window class of this name for the forms; false when it cannot be registered.
    static bool registerClass(HINSTANCE instance, const wchar_t* className) noexcept;

    unsigned dpi() const noexcept { return dpi_; }
    bool visible() const noexcept { return hwnd() && IsWindowVisible(hwnd()); }
    int scale(int designPixels) const noexcept { return scaled(designPixels, static_cast<int>(dpi_)); }

  protected:
    explicit FormWindow(const PanelLook& look) noexcept : look_(look) {}

    GraphicControl& addControl(GraphicControl control);
    GraphicControl& control(int id);
    void setControlVisible(int id, bool visible);
    void setControlEnabled(int id, bool enabled);
    void setControlPicture(int id, const Picture* picture);
    void setControlDisabledPicture(int id, const Picture* picture);

    // Puts every control and the client size at dpi; the form then repaints.
    void applyDpi(unsigned dpi);
    virtual void onDpiApplied() {}
    // The client area at 96 DPI.
    virtual Size designClient() const noexcept = 0;
    virtual COLORREF background() const noexcept;

    // The mouse on a control. Click comes between the left button's release and MouseUp, when the release
    // is on the control that took the press.
    virtual void onControlMouseDown(int, MouseButton) {}
    virtual void onControlMouseMove(int) {}
    virtual void onControlMouseUp(int, MouseButton) {}
    virtual void onControlClick(int) {}

    // Handles painting, the mouse on the controls and DPI changes; the rest goes to the default procedure.
    LRESULT formMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept;

    // What the form paints where a child window lies (its background and the controls under the child),
    // onto dc with the child's client origin at dc's origin: a child drawn over it shows the form behind.
    void paintBehind(HWND child, HDC dc) noexcept;
    // A brush of that painting for a child that fills its background with the brush its parent gives it,
    // aligned to the child's client origin. Owned by the form until the next call for the same child.
    HBRUSH brushBehind(HWND child) noexcept;

    const PanelLook& look_;

  private:
    LRESULT onPaint() noexcept;
    LRESULT onPrintClient(HDC dc) noexcept;
    LRESULT onMouseDown(MouseButton button, LPARAM lp) noexcept;
    LRESULT onMouseMove(LPARAM lp) noexcept;
    LRESULT onMouseUp(MouseButton button, LPARAM lp) noexcept;
    LRESULT onCaptureChanged() noexcept;
    LRESULT onDpiChanged(WPARAM wp, LPARAM lp) noexcept;
    void paint(HDC dc, const RECT& area);
    void paintControl(HDC dc, const GraphicControl& control);
    HFONT fontFor(int designPixels);
    int controlAt(POINT at) const noexcept;
    void invalidate(const GraphicControl& control) noexcept;

    std::vector<GraphicControl> controls_;
    struct ChildBrush {
        HWND child;
        unique_hbitmap picture;  // kept while its brush lives
        unique_hbrush brush;
    };
    std::vector<ChildBrush> childBrushes_;
    struct Font {
        int designPixels;
        unique_hfont font;
    };
    std::vector<Font> fonts_;
    unsigned dpi_ = 96;
    int captured_ = -1;
    int buttonsDown_ = 0;
};

}  // namespace kiv::panel::win32
