// The settings window's controls, pictures and help pop-ups by name, and the geometry the panel works in.
#pragma once

#include <cstdint>

namespace kiv::panel {

// Every control of the settings window, in creation order (also the painting order: later ones lie on top).
enum class Control : std::uint8_t {
    Shape1,
    ImTitleBar,
    ImTitle,
    Imclose,
    LavVScroll,
    Image1,
    LabOFF,
    imOFF,
    imON,
    LabON,
    set1,
    set1_1,
    Image2,
    set5,
    set6,
    bar1,
    set2,
    Image3,
    set7,
    set8,
    bar2,
    set3,
    set4,
    Image4,
    set9,
    set10,
    bar3,
    Imdef,
    LabDefault,
    btnFocus,
};
inline constexpr int kControlCount = static_cast<int>(Control::btnFocus) + 1;

// The four help pop-ups.
enum class Popup : std::uint8_t { Form3, Form4, Form5, Form6 };
inline constexpr Popup kPopups[] = {Popup::Form3, Popup::Form4, Popup::Form5, Popup::Form6};
inline constexpr int kPopupCount = 4;

// The pictures that the logic swaps at run time; the rest never change.
enum class Artwork : std::uint8_t {
    helpEnabled,    // Imenable
    helpDisabled,   // Imdisable
    resetReleased,  // Imdef_release
    resetPressed,   // Imdef_press
};

enum class MouseButton : std::uint8_t { left, right, middle };

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kiv::panel
