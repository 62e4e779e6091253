// Every text of the settings window and of the help pop-ups fits its room in the font the panel draws it
// with, measured by the font itself (GetTextExtentPoint32W), at 96, 144 and 192 DPI. The panel paints its
// labels unclipped, so a text that is too long runs into its neighbour or off the window's edge; a
// fixed-width face standing in for "Yu Gothic" does that to the help pop-ups. The room of a label reaches
// from its left edge to the next control to its right on its line (or the window's edge), for a right-aligned
// one from its right edge back to the control on its left.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "panel/layout.h"

using namespace kiv::panel;

namespace {

class Font {
  public:
    Font(int designPixels, int dpi)
        : font_(CreateFontW(-scaled(designPixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, kLabelFont.data())),
          dc_(CreateCompatibleDC(nullptr)),
          old_(SelectObject(dc_, font_)) {}
    ~Font() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(font_);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int width(std::wstring_view text) const {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

  private:
    HFONT font_;
    HDC dc_;
    HGDIOBJ old_;
};

std::string utf8(std::wstring_view text) {
    std::string out(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                     nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                        static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

bool sameLine(const Rect& a, const Rect& b) {
    return a.top < b.top + b.height && b.top < a.top + a.height;
}

class TextFit : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // Without a proportional Japanese face for "Yu Gothic" the widths say nothing about Windows.
        wchar_t face[LF_FACESIZE] = L"";
        DWORD size = sizeof face;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", L"Yu Gothic",
                         RRF_RT_REG_SZ, nullptr, face, &size) != ERROR_SUCCESS ||
            std::wstring_view(face) != L"IPAPGothic")
            GTEST_SKIP()
                << "\"Yu Gothic\" is not drawn with the proportional IPAPGothic in this prefix, as the "
                   "Japanese lane has it";
    }
};

TEST_P(TextFit, EveryLabelOfTheSettingsWindowFitsItsRoom) {
    const int dpi = GetParam();
    const auto layout = settingsLayout();
    for (const ControlLayout& label : layout) {
        if (label.kind != ControlKind::label || label.text.empty()) continue;
        int room = 0;
        if (label.align == TextAlign::left) {
            int edge = kSettingsClient.width - kFrameWidth;
            for (const ControlLayout& other : layout)
                if (&other != &label && other.kind != ControlKind::frame &&
                    other.bounds.left > label.bounds.left && sameLine(other.bounds, label.bounds))
                    edge = std::min(edge, other.bounds.left);
            room = edge - label.bounds.left;
        } else {
            const int right = label.bounds.left + label.bounds.width;
            int edge = kFrameWidth;
            for (const ControlLayout& other : layout)
                if (&other != &label && other.kind != ControlKind::frame &&
                    other.bounds.left + other.bounds.width < right && sameLine(other.bounds, label.bounds))
                    edge = std::max(edge, other.bounds.left + other.bounds.width);
            room = right - edge;
        }
        const Font font(label.fontPixels, dpi);
        EXPECT_LE(font.width(label.text), scaled(room, dpi))
            << "\"" << utf8(label.text) << "\" at " << dpi << " DPI, design box " << label.bounds.width
            << " px";
    }
}

TEST_P(TextFit, EveryLineOfAHelpPopupFitsThePopup) {
    const int dpi = GetParam();
    const Font font(kPopupFontPixels, dpi);
    for (const PopupLayout& popup : popupLayouts())
        for (std::size_t i = 0; i < popup.texts.size(); ++i) {
            if (popup.texts[i].empty()) continue;
            // The first line shares the top with the close button.
            const int edge = i == 0 ? popup.close.x : popup.client.width;
            EXPECT_LE(scaled(popup.labels[i].x, dpi) + font.width(popup.texts[i]), scaled(edge, dpi))
                << utf8(popup.title) << " line " << i + 1 << " \"" << utf8(popup.texts[i]) << "\" at " << dpi
                << " DPI";
        }
}

INSTANTIATE_TEST_SUITE_P(Dpi, TextFit, ::testing::Values(96, 144, 192));

}  // namespace
