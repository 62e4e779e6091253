/*
 * Feeds style texts to parseVisualStyle and checks that it gives either a complete style or an
 * error with a line number and a reason. Many inputs are made from kWhole: replaced() swaps or
 * drops one line and leaves the lines above it at their numbers, so the expected line numbers can
 * be counted from kWhole. Other tests read the shipped file, try the size limit and check the text
 * forms of errors and colours.
 */
#include "panel/visual_style.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kiv::panel {
namespace {

// A whole style with every key, in the form the panel's resource has.
const std::string kWhole =
    "# a comment\n"
    "style = \"Smokey Quartz Kamri\"\n"
    "\n"
    "window.face = #352E2A\n"
    "frame.pen = #7a6e66\n"
    "label.text = #F2E8DC\n"
    "label.text.disabled = #85796F\n"
    "slider.channel = #1E1916\n"
    "slider.channel.edge = #5E524A\n"
    "slider.thumb = #CDB49A\n"
    "slider.thumb.hot = #EBCFAA\n"
    "slider.thumb.pressed = #E0A45A\n"
    "slider.thumb.disabled = #5A504A\n"
    "slider.thumb.edge = #1A1411\n"
    "slider.tick = #A8998C\n"
    "slider.tick.disabled = #5C524B\n"
    "popup.text = #2B2421\n"
    "popup.background = #FFFFFF\n";

// kWhole with the first line that starts with `prefix` replaced by `line` (or removed when line is empty).
std::string replaced(const std::string& prefix, const std::string& line) {
    std::istringstream in(kWhole);
    std::string out, current;
    bool done = false;
    while (std::getline(in, current)) {
        // Only the first line that starts with the prefix is changed, so a prefix shared by
        // several keys, as slider.thumb is, touches one of them. A one-line replacement keeps the
        // numbers of the lines after it; a removal moves them up by one.
        if (!done && current.rfind(prefix, 0) == 0) {
            done = true;
            if (!line.empty()) out += line + "\n";
            continue;
        }
        out += current + "\n";
    }
    // A prefix that matches no line would hand back kWhole unchanged and the caller would test the
    // wrong text, so it is reported here.
    EXPECT_TRUE(done) << prefix;
    return out;
}

TEST(VisualStyle, ReadsEveryKeyOfAWholeStyle) {
    StyleParseResult result = parseVisualStyle(kWhole, "Smokey Quartz Kamri");
    // Ends the test on failure, because the lines below dereference the optional. The colours in
    // kWhole all differ, so a value stored under the wrong key is noticed.
    ASSERT_TRUE(result.style) << result.error.text();
    const VisualStyle& s = *result.style;
    EXPECT_EQ(s.name, "Smokey Quartz Kamri");
    EXPECT_EQ(s.windowFace, (Colour{0x35, 0x2E, 0x2A}));
    EXPECT_EQ(s.framePen, (Colour{0x7A, 0x6E, 0x66}));  // lower-case digits
    EXPECT_EQ(s.labelText, (Colour{0xF2, 0xE8, 0xDC}));
    EXPECT_EQ(s.labelTextDisabled, (Colour{0x85, 0x79, 0x6F}));
    EXPECT_EQ(s.sliderChannel, (Colour{0x1E, 0x19, 0x16}));
    EXPECT_EQ(s.sliderChannelEdge, (Colour{0x5E, 0x52, 0x4A}));
    EXPECT_EQ(s.sliderThumb, (Colour{0xCD, 0xB4, 0x9A}));
    EXPECT_EQ(s.sliderThumbHot, (Colour{0xEB, 0xCF, 0xAA}));
    EXPECT_EQ(s.sliderThumbPressed, (Colour{0xE0, 0xA4, 0x5A}));
    EXPECT_EQ(s.sliderThumbDisabled, (Colour{0x5A, 0x50, 0x4A}));
    EXPECT_EQ(s.sliderThumbEdge, (Colour{0x1A, 0x14, 0x11}));
    EXPECT_EQ(s.sliderTick, (Colour{0xA8, 0x99, 0x8C}));
    EXPECT_EQ(s.sliderTickDisabled, (Colour{0x5C, 0x52, 0x4B}));
    EXPECT_EQ(s.popupText, (Colour{0x2B, 0x24, 0x21}));
    EXPECT_EQ(s.popupBackground, (Colour{0xFF, 0xFF, 0xFF}));
}

TEST(VisualStyle, TheShippedStyleIsWhole) {
    std::ifstream file(KIV_SHIPPED_STYLE, std::ios::binary);
    // Without this stop, a file that did not open would give an empty text and the misleading
    // error that 'style' is missing.
    ASSERT_TRUE(file) << KIV_SHIPPED_STYLE;
    // The extra parentheses keep this from being read as the declaration of a function.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    StyleParseResult result = parseVisualStyle(text, "Smokey Quartz Kamri");
    ASSERT_TRUE(result.style) << result.error.text();
    EXPECT_EQ(result.style->popupBackground, (Colour{255, 255, 255}));  // the pop-ups stay white
}

TEST(VisualStyle, AcceptsTheLayoutsAPersonWrites) {
    struct Case {
        const char* what;
        std::string text;
    };
    std::string crlf;
    // Each newline becomes a carriage return and a newline. The parser accepts the return at the
    // end of a line; in the middle of one it is refused as a control character.
    for (char c : kWhole) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string noFinalNewline = kWhole.substr(0, kWhole.size() - 1);
    for (const Case& c : {
             Case{"CRLF line ends", crlf},
             Case{"no newline at the end", noFinalNewline},
             Case{"byte order mark", "\xEF\xBB\xBF" + kWhole},
             Case{"blanks and tabs around key and value",
                  replaced("window.face", " \twindow.face\t=\t #352E2A \t")},
             Case{"no blanks at all", replaced("frame.pen", "frame.pen=#7A6E66")},
             Case{"indented comment", replaced("# a comment", "   # indented")},
             Case{"keys in another order", replaced("style", "") + "style = \"Smokey Quartz Kamri\"\n"},
         }) {
        StyleParseResult result = parseVisualStyle(c.text, "Smokey Quartz Kamri");
        EXPECT_TRUE(result.style) << c.what << ": " << result.error.text();
    }
}

// A value is everything after the '=' with the outer blanks trimmed, so '# dark' behind a colour
// makes the colour bad and does not start a comment. Keys and the style name are compared with
// case.
TEST(VisualStyle, RefusesMalformedTextWithLineAndReason) {
    struct Case {
        std::string text;
        StyleError want;
    };
    const Case cases[] = {
        {"", {0, "missing key 'style'"}},
        {"# only a comment\n", {0, "missing key 'style'"}},
        {replaced("label.text =", ""), {0, "missing key 'label.text'"}},
        {replaced("style", ""), {0, "missing key 'style'"}},
        {replaced("window.face", "window.fase = #352E2A"), {4, "unknown key 'window.fase'"}},
        {replaced("window.face", "Window.Face = #352E2A"), {4, "unknown key 'Window.Face'"}},
        {replaced("window.face", "window.face #352E2A"), {4, "expected 'key = value'"}},
        {replaced("window.face", " = #352E2A"), {4, "missing key before '='"}},
        {replaced("window.face", "window.face = 352E2A"),
         {4, "bad colour '352E2A' for 'window.face' (expected #RRGGBB)"}},
        {replaced("window.face", "window.face = #352E2"),
         {4, "bad colour '#352E2' for 'window.face' (expected #RRGGBB)"}},
        {replaced("window.face", "window.face = #352E2AF"),
         {4, "bad colour '#352E2AF' for 'window.face' (expected #RRGGBB)"}},
        {replaced("window.face", "window.face = #35 2E2A"),
         {4, "bad colour '#35 2E2A' for 'window.face' (expected #RRGGBB)"}},
        {replaced("window.face", "window.face = #GG2E2A"),
         {4, "bad colour '#GG2E2A' for 'window.face' (expected #RRGGBB)"}},
        {replaced("window.face", "window.face ="), {4, "bad colour '' for 'window.face' (expected #RRGGBB)"}},
        {replaced("window.face", "window.face = #352E2A # dark"),
         {4, "bad colour '#352E2A # dark' for 'window.face' (expected #RRGGBB)"}},
        {replaced("window.face", "window.face = red"),
         {4, "bad colour 'red' for 'window.face' (expected #RRGGBB)"}},
        {kWhole + "frame.pen = #000000\n", {19, "duplicate key 'frame.pen' (first on line 5)"}},
        {kWhole + "style = \"Smokey Quartz Kamri\"\n", {19, "duplicate key 'style' (first on line 2)"}},
        {replaced("style", "style = Smokey Quartz Kamri"), {2, "style name must be in double quotes"}},
        {replaced("style", "style = \"Smokey Quartz Kamri"), {2, "style name must be in double quotes"}},
        {replaced("style", "style = \"\""), {2, "bad style name '\"\"'"}},
        {replaced("style", "style = \"a\"b\""), {2, "bad style name '\"a\"b\"'"}},
        {replaced("style", "style = \"Windows\""), {2, "style is 'Windows', expected 'Smokey Quartz Kamri'"}},
        {replaced("style", "style = \"smokey quartz kamri\""),
         {2, "style is 'smokey quartz kamri', expected 'Smokey Quartz Kamri'"}},
        {replaced("style", "style = \"" + std::string(65, 'x') + "\""),
         {2, "style name is longer than 64 bytes"}},
        {replaced("window.face", "window.face = #352E2A" + std::string(180, ' ')),
         {4, "line is longer than 200 bytes"}},
        {replaced("window.face", std::string("window.face = #352E2A\0", 22)),
         {4, "control character in the line"}},
        {replaced("window.face", "window.face = \x1b#352E2A"), {4, "control character in the line"}},
        {"style = \"Smokey Quartz Kamri\"\rwindow.face = #352E2A\n", {1, "control character in the line"}},
        {std::string(16 * 1024 + 1, '#'), {0, "style text is larger than 16384 bytes"}},
    };
    for (const Case& c : cases) {
        StyleParseResult result = parseVisualStyle(c.text, "Smokey Quartz Kamri");
        EXPECT_FALSE(result.style) << c.want.reason;
        EXPECT_EQ(result.error, c.want) << "got: " << result.error.text();
    }
}

TEST(VisualStyle, ALongUnknownKeyIsShortenedInTheReason) {
    // The key of 100 bytes is cut to its first 40 and marked with '...', which keeps a long key
    // from filling the error text.
    StyleParseResult result = parseVisualStyle(replaced("window.face", std::string(100, 'k') + " = #000000"),
                                               "Smokey Quartz Kamri");
    EXPECT_EQ(result.error.text(), "line 4: unknown key '" + std::string(40, 'k') + "...'");
}

TEST(VisualStyle, TheLargestTextAllowedIsRead) {
    std::string text = kWhole;
    // Blank lines fill the text up to exactly 16384 bytes, the last size accepted; one byte more
    // is refused in the table above.
    text += std::string(kMaxStyleBytes - text.size(), '\n');
    ASSERT_EQ(text.size(), 16u * 1024u);
    EXPECT_TRUE(parseVisualStyle(text, "Smokey Quartz Kamri").style);
}

TEST(VisualStyle, ErrorTextNamesTheLine) {
    EXPECT_EQ((StyleError{7, "unknown key 'x'"}.text()), "line 7: unknown key 'x'");
    EXPECT_EQ((StyleError{0, "missing key 'style'"}.text()), "missing key 'style'");
}

TEST(VisualStyle, FormatsColoursAsTheParserReadsThem) {
    // 10 must come out as 0A: each part has two digits, since the parser wants exactly six. Below,
    // {1, 2, 254} goes in as #0102FE and has to come back the same.
    EXPECT_EQ(formatColour({0x00, 0x0A, 0xFF}), "#000AFF");
    StyleParseResult result = parseVisualStyle(
        replaced("window.face", "window.face = " + formatColour({1, 2, 254})), kSmokeyQuartzKamri);
    ASSERT_TRUE(result.style);
    EXPECT_EQ(result.style->windowFace, (Colour{1, 2, 254}));
}

}  // namespace
}  // namespace kiv::panel
