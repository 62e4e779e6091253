/*
 * Turns a style text into a filled palette in one pass, or into the first fault found with its
 * line. parseVisualStyle cuts off one line at a time, checks and trims it, splits it at '=' and
 * looks the key up in a table that ties key names to colour members. The position in that table
 * also indexes the record of keys already met, which catches duplicates during the pass and
 * missing keys after it. formatColour goes the other way, for a single colour.
 */
#include "panel/visual_style.h"

#include <array>

namespace kiv::panel {

namespace {

constexpr std::string_view kStyleKey = "style";

struct ColourKey {
    std::string_view key;
    Colour VisualStyle::*member;
};

// A new colour needs a row here as well as its member: the row makes the key known and required,
// while a member without a row would silently stay black.
constexpr std::array kColourKeys{
    ColourKey{"window.face", &VisualStyle::windowFace},
    ColourKey{"frame.pen", &VisualStyle::framePen},
    ColourKey{"label.text", &VisualStyle::labelText},
    ColourKey{"label.text.disabled", &VisualStyle::labelTextDisabled},
    ColourKey{"slider.channel", &VisualStyle::sliderChannel},
    ColourKey{"slider.channel.edge", &VisualStyle::sliderChannelEdge},
    ColourKey{"slider.thumb", &VisualStyle::sliderThumb},
    ColourKey{"slider.thumb.hot", &VisualStyle::sliderThumbHot},
    ColourKey{"slider.thumb.pressed", &VisualStyle::sliderThumbPressed},
    ColourKey{"slider.thumb.disabled", &VisualStyle::sliderThumbDisabled},
    ColourKey{"slider.thumb.edge", &VisualStyle::sliderThumbEdge},
    ColourKey{"slider.tick", &VisualStyle::sliderTick},
    ColourKey{"slider.tick.disabled", &VisualStyle::sliderTickDisabled},
    ColourKey{"popup.text", &VisualStyle::popupText},
    ColourKey{"popup.background", &VisualStyle::popupBackground},
};

// The style key first, then the colours in table order.
constexpr std::size_t kKeyCount = kColourKeys.size() + 1;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Returns a view into s, so nothing is copied; a string of blanks alone becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A piece of the input for an error text: bounded, so that a reason stays one readable line.
std::string quoted(std::string_view s) {
    // Counted in bytes: a piece of exactly 40 is shown whole, one of 41 gets the dots.
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    out += s.substr(0, kShown);
    if (s.size() > kShown) out += "...";
    return out + "'";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Colour> parseColour(std::string_view s) {
    // With the length fixed at 7, the indexes 1 to 6 used below are in range.
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    std::array<std::uint8_t, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        int high = hexDigit(s[1 + 2 * i]);
        int low = hexDigit(s[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        // "#3A322D" starts with the digits 3 and 10, so red is 3 * 16 + 10 = 58; two digits reach
        // 255 at most, which fits the byte.
        parts[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Colour{parts[0], parts[1], parts[2]};
}

// The index of key in the key order (0 for the style key), or kKeyCount when unknown.
std::size_t keyIndex(std::string_view key) {
    if (key == kStyleKey) return 0;
    // Table row i has index i + 1, because 0 belongs to the style key: "window.face" gives 1.
    for (std::size_t i = 0; i < kColourKeys.size(); ++i)
        if (kColourKeys[i].key == key) return i + 1;
    return kKeyCount;
}

std::string_view keyName(std::size_t index) {
    return index == 0 ? kStyleKey : kColourKeys[index - 1].key;
}

// The style stays empty, so a half-filled palette never reaches the caller.
StyleParseResult fail(int line, std::string reason) {
    return {std::nullopt, StyleError{line, std::move(reason)}};
}

}  // namespace

std::string StyleError::text() const {
    if (line == 0) return reason;
    return "line " + std::to_string(line) + ": " + reason;
}

std::string formatColour(Colour colour) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (std::uint8_t part : {colour.red, colour.green, colour.blue}) {
        // The high half of the byte comes first: 58 is 0x3A and gives "3A".
        out += kDigits[part >> 4];
        out += kDigits[part & 0x0F];
    }
    return out;
}

StyleParseResult parseVisualStyle(std::string_view text, std::string_view expectedName) {
    if (text.size() > kMaxStyleBytes)
        return fail(0, "style text is larger than " + std::to_string(kMaxStyleBytes) + " bytes");
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Dropped only at the very start, after the size check, so its three bytes count towards the
    // limit.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    VisualStyle style;
    // Holds the line each key was met on, by key index; 0 can mean "not yet" because lines count
    // from 1.
    std::array<int, kKeyCount> seenOnLine{};
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its '\n'; then the rest of the text is taken and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        // The length and control character checks come before the comment test, so they hold for
        // comment lines too.
        if (line.size() > kMaxStyleLineBytes)
            return fail(lineNumber, "line is longer than " + std::to_string(kMaxStyleLineBytes) + " bytes");
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return fail(lineNumber, "control character in the line");
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;

        // The first '=' splits the line, so a later one belongs to the value, as in style = "A=B".
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fail(lineNumber, "expected 'key = value'");
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (key.empty()) return fail(lineNumber, "missing key before '='");

        std::size_t index = keyIndex(key);
        if (index == kKeyCount) return fail(lineNumber, "unknown key " + quoted(key));
        if (seenOnLine[index] != 0)
            return fail(lineNumber, "duplicate key " + quoted(key) + " (first on line " +
                                        std::to_string(seenOnLine[index]) + ")");
        seenOnLine[index] = lineNumber;

        if (index == 0) {
            // The size test refuses a lone quote, which would otherwise count as both the opening
            // and the closing one.
            if (value.size() < 2 || value.front() != '"' || value.back() != '"')
                return fail(lineNumber, "style name must be in double quotes");
            std::string_view name = value.substr(1, value.size() - 2);
            if (name.empty() || name.find('"') != std::string_view::npos)
                return fail(lineNumber, "bad style name " + quoted(value));
            if (name.size() > kMaxStyleNameBytes)
                return fail(lineNumber,
                            "style name is longer than " + std::to_string(kMaxStyleNameBytes) + " bytes");
            if (name != expectedName)
                return fail(lineNumber, "style is " + quoted(name) + ", expected " + quoted(expectedName));
            // Copies the name into the style, as the view points into the caller's text.
            style.name = name;
            continue;
        }
        std::optional<Colour> colour = parseColour(value);
        if (!colour)
            return fail(lineNumber,
                        "bad colour " + quoted(value) + " for " + quoted(key) + " (expected #RRGGBB)");
        style.*kColourKeys[index - 1].member = *colour;
    }

    // Runs in key order, so with several keys missing the style key is reported first, then the
    // earliest colour in the table.
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (seenOnLine[i] == 0) return fail(0, "missing key " + quoted(keyName(i)));
    return {std::move(style), {}};
}

}  // namespace kiv::panel
