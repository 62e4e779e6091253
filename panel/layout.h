// The settings window and the help pop-ups as designed at 96 pixels per inch, and how they scale.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/settings_values.h"
#include "panel/panel_types.h"

namespace kiv::panel {

inline constexpr int kLayoutDpi = 96;

// A length of the 96-DPI design at another DPI, rounded to the nearest pixel (halves away from zero).
int scaled(int designPixels, int dpi) noexcept;
Rect scaled(const Rect& design, int dpi) noexcept;

enum class ControlKind : std::uint8_t { frame, image, label, slider, button };
enum class TextAlign : std::uint8_t { left, right };

struct ControlLayout {
    Control control;
    ControlKind kind;
    Rect bounds;                  // client pixels at 96 DPI
    std::wstring_view text = {};  // labels and the button
    int fontPixels = 0;           // character height of a label's font at 96 DPI
    TextAlign align = TextAlign::left;
};

inline constexpr Size kSettingsClient{395, 313};
inline constexpr std::wstring_view kSettingsClass = L"TKivUSBOptdeck";
inline constexpr std::wstring_view kSettingsTitle = L"Optdeck";
inline constexpr std::wstring_view kLabelFont = L"Yu Gothic";
inline constexpr int kFrameWidth = 3;

// One row per control, in creation order.
std::span<const ControlLayout, kControlCount> settingsLayout() noexcept;
const ControlLayout& layoutOf(Control control) noexcept;

// The design state: what the window shows before the first load.
inline constexpr int kSliderMin = common::kPositionMin;
inline constexpr int kSliderMax = common::kPositionMax;

struct PopupLayout {
    Popup popup;
    std::wstring_view title;  // never seen: the form's name
    Size client;
    Point background;  // the white picture, 1224 x 235, behind everything
    Point close;       // the 27 x 27 close picture
    std::array<Point, 3> labels;
    std::array<std::wstring_view, 3> texts;  // an empty text: no such line
};
inline constexpr Size kPopupBackgroundSize{1224, 235};
inline constexpr Size kPopupCloseSize{27, 27};
inline constexpr int kPopupFontPixels = 13;

std::span<const PopupLayout, kPopupCount> popupLayouts() noexcept;
const PopupLayout& layoutOf(Popup popup) noexcept;

}  // namespace kiv::panel
