// The panel's visual style: a named palette in a small text format of our own, and its parser.
//
// A style text is UTF-8, one entry per line; blank lines and lines starting with '#' are skipped:
//
//   style = "Smokey Quartz Kamri"
//   window.face = #3A322D
//   label.text = #F2E8DC
//   ...
//
// Every key of the palette must appear exactly once, each colour as #RRGGBB (hex digits of either case).
// Blanks around the key, the '=' and the value are ignored; nothing may follow a value on its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::panel {

// The name of the panel's own style, as the style text gives it.
inline constexpr std::string_view kSmokeyQuartzKamri = "Smokey Quartz Kamri";

// Bounds on a style text: a style is a few dozen short lines, anything far larger is not a style.
inline constexpr std::size_t kMaxStyleBytes = 16 * 1024;
inline constexpr std::size_t kMaxStyleLineBytes = 200;
inline constexpr std::size_t kMaxStyleNameBytes = 64;

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Colour&, const Colour&) = default;
};

// Everything the panel paints from its style. The key of each member in the style text is in its comment.
struct VisualStyle {
    std::string name;            // style
    Colour windowFace;           // window.face: the settings window's background
    Colour framePen;             // frame.pen: the border drawn around the settings window
    Colour labelText;            // label.text
    Colour labelTextDisabled;    // label.text.disabled: labels of the greyed slider group
    Colour sliderChannel;        // slider.channel: the groove the thumb runs in
    Colour sliderChannelEdge;    // slider.channel.edge
    Colour sliderThumb;          // slider.thumb: at rest
    Colour sliderThumbHot;       // slider.thumb.hot: under the cursor
    Colour sliderThumbPressed;   // slider.thumb.pressed: while dragged
    Colour sliderThumbDisabled;  // slider.thumb.disabled
    Colour sliderThumbEdge;      // slider.thumb.edge: the thumb's outline
    Colour sliderTick;           // slider.tick
    Colour sliderTickDisabled;   // slider.tick.disabled
    Colour popupText;            // popup.text: the help pop-ups' text
    Colour popupBackground;      // popup.background

    friend bool operator==(const VisualStyle&, const VisualStyle&) = default;
};

// Why a style text was refused. line is 1-based; 0 when the fault is the text as a whole (too large, a key
// missing at the end).
struct StyleError {
    int line = 0;
    std::string reason;

    // "line 4: unknown key 'window.fase'", or the reason alone when line is 0.
    std::string text() const;
    friend bool operator==(const StyleError&, const StyleError&) = default;
};

struct StyleParseResult {
    std::optional<VisualStyle> style;  // set exactly when the text is a whole, well-formed style
    StyleError error;                  // the first fault found, when style is empty
};

// Reads a style text. expectedName is the style the caller asked for: a well-formed text that names another
// style is refused as well.
StyleParseResult parseVisualStyle(std::string_view text, std::string_view expectedName);

// "#RRGGBB" (upper-case hex), the form the parser reads.
std::string formatColour(Colour colour);

}  // namespace kiv::panel
