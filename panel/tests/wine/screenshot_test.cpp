// Screenshots of the settings window and a help pop-up at 96, 144 and 192 DPI, with a Japanese font standing
// in for "Yu Gothic", saved as PNG files under build/win64/screenshots/.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "win/testing/screenshot.h"

namespace fs = std::filesystem;
using namespace kiv::panel::testing;
using namespace kiv::win::testing;

namespace {

// Pixels lie row by row from the top left, and the unused top byte is masked off so that equal
// colours compare equal. The point must lie inside the capture.
std::uint32_t pixelAt(const Capture& capture, int x, int y) {
    return capture.pixels[static_cast<std::size_t>(y * capture.width + x)] & 0xFFFFFF;
}

// The largest difference in any one colour channel, from 0 to 255: 0x102030 against 0x102850
// differs by 0, 8 and 32, which gives 32.
int distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// A label drawn alone, as the panel draws its labels: its text at the top left of a box of the given size in
// the font standing in for "Yu Gothic", designPixels high at dpi, on the face colour.
Capture drawLabelAlone(const std::wstring& text, int designPixels, unsigned dpi, SIZE box, COLORREF face,
                       COLORREF ink) {
    Capture label;
    label.width = box.cx;
    label.height = box.cy;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = box.cx;
    // A negative height stores the top row first, the order pixelAt reads. At 32 bits a pixel the
    // rows have no padding, so the whole bitmap can be copied below as one run.
    info.bmiHeader.biHeight = -box.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    // A negative height asks for the character height and not the cell height. 13 design pixels at
    // 144 DPI are 19.5, rounded to 20.
    HFONT font = CreateFontW(-MulDiv(designPixels, static_cast<int>(dpi), 96), 0, 0, 0, FW_NORMAL, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"IPAPGothic");
    HGDIOBJ oldFont = SelectObject(memory, font);
    RECT area{0, 0, box.cx, box.cy};
    HBRUSH faceBrush = CreateSolidBrush(face);
    FillRect(memory, &area, faceBrush);
    DeleteObject(faceBrush);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, ink);
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &area,
              DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_TOP | DT_LEFT);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bitmap's
    // memory is read directly.
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    label.pixels.assign(words, words + box.cx * box.cy);
    // The pixels are copied by now, as their memory goes with the bitmap. Font and bitmap are each
    // selected out before they are deleted, because GDI objects must not be deleted while a device
    // context uses them.
    SelectObject(memory, oldFont);
    DeleteObject(font);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return label;
}

// Swaps the outer bytes, as a captured pixel has red in bits 16 to 23 and a COLORREF has it in the
// lowest byte: 0x112233 becomes 0x332211.
COLORREF colorrefOf(std::uint32_t bgr) {
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

// The test parameter is the DPI. GoogleTest runs TearDown even after a failed assertion in SetUp,
// so CoInitializeEx keeps its matching CoUninitialize.
class ScreenshotTest : public PanelTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        PanelTest::SetUp();
    }
    void TearDown() override {
        PanelTest::TearDown();
        CoUninitialize();
    }
};

// Works on one running panel from start to end, so the order matters: the first capture is taken
// with the group enabled and serves the label checks and, at the end, the comparison with the
// greyed group.
TEST_P(ScreenshotTest, TheWindowAndAHelpPopupAreDrawnAtTheirSizes) {
    const unsigned dpi = GetParam();
    const fs::path folder = screenshotFolder();
    fs::create_directories(folder);
    {
        // The block keeps the display settings object alive across start, so the panel comes up
        // while it exists.
        DisplaySettings display(dpi);
        start();
    }
    writeSetting(L"Enabled", 1);
    writeSetting(L"Threshold", 2);
    writeSetting(L"Speed", 5);
    writeSetting(L"Stop", 4);
    clickTray({300, 950});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    // A visible window may not be painted yet; the fixed pause lets the drawing finish before the
    // capture.
    waitUntil([] { return false; }, 500ms);

    RECT client{};
    GetClientRect(window_, &client);
    // At 144 DPI 395 x 313 comes to 592.5 x 469.5, hence 593 x 470; the checks allow one pixel
    // either way for rounding.
    const int wantWidth = MulDiv(395, static_cast<int>(dpi), 96);
    const int wantHeight = MulDiv(313, static_cast<int>(dpi), 96);
    EXPECT_NEAR(client.right, wantWidth, 1);
    EXPECT_NEAR(client.bottom, wantHeight, 1);

    const Capture window = captureWindow(window_);
    const std::wstring suffix = std::to_wstring(dpi) + L"dpi.png";
    EXPECT_TRUE(savePng(window, folder / (L"KivPanel-settings-" + suffix)));
    // Scales the edges and not the size, so rectangles that touch in the design still touch. At
    // 144 DPI x 15 with width 143 runs from 23 to 237, 214 pixels, where the width scaled alone
    // would give 215.
    const auto at = [&](int x, int y, int w, int h) {
        return RECT{MulDiv(x, static_cast<int>(dpi), 96), MulDiv(y, static_cast<int>(dpi), 96),
                    MulDiv(x + w, static_cast<int>(dpi), 96), MulDiv(y + h, static_cast<int>(dpi), 96)};
    };
    EXPECT_GT(window.colours({0, 0, window.width, window.height}), 64u) << "a blank or flat image";
    // Bare background is one colour, so two is the least that shows text; pictures have to show
    // more than eight.
    EXPECT_GE(window.colours(at(8, 42, 144, 21)), 2u) << "the switch's label has no text";
    EXPECT_GE(window.colours(at(15, 96, 143, 17)), 2u) << "the start sensitivity's label has no text";
    EXPECT_GT(window.colours(at(3, 3, 389, 32)), 8u) << "no title bar picture";
    EXPECT_GT(window.colours(at(198, 256, 175, 40)), 8u) << "no reset button picture";

    // The slider's end labels reach into the sliders' rectangles: each is whole, as it looks drawn alone, and
    // nothing of the slider crosses it. Compared where the label drawn alone has ink.
    const RECT faceSpot = at(190, 80, 1, 1);
    const std::uint32_t face = pixelAt(window, faceSpot.left, faceSpot.top);
    // The labels' colour: the pixel of a label clear of the sliders that lies farthest from the face.
    std::uint32_t ink = face;
    const RECT set1 = at(15, 96, 143, 17);
    // Smoothed edges mix ink and face, so the pixel farthest from the face is the closest to the
    // pure text colour. Without text the ink stays equal to the face and the assertion below
    // fails.
    for (int y = set1.top; y < set1.bottom; ++y)
        for (int x = set1.left; x < set1.right; ++x)
            if (distance(pixelAt(window, x, y), face) > distance(ink, face)) ink = pixelAt(window, x, y);
    ASSERT_GT(distance(ink, face), 64) << "no label text";
    struct EndLabel {
        const char* name;
        const wchar_t* text;
        int x, y;
    };
    for (const auto& label : {EndLabel{"set5", L"低", 200, 96}, EndLabel{"set6", L"高", 357, 96},
                              EndLabel{"set7", L"遅", 200, 146}, EndLabel{"set8", L"速", 357, 146},
                              EndLabel{"set9", L"低", 200, 197}, EndLabel{"set10", L"高", 357, 197}}) {
        SCOPED_TRACE(label.name);
        const RECT box = at(label.x, label.y, 13, 17);
        // Face and ink come from the window itself, so what the comparison finds is a difference
        // in the drawing and not in the colour scheme.
        const Capture alone =
            drawLabelAlone(label.text, 13, dpi, {box.right - box.left, box.bottom - box.top},
                           colorrefOf(face), colorrefOf(ink));
        // Starts inside out and grows around each inked pixel, with right and bottom exclusive:
        // ink in column 3 alone gives left 3 and right 4. With no ink left stays above right,
        // which the assertion after the loop catches.
        RECT inked{alone.width, alone.height, 0, 0};
        for (int y = 0; y < alone.height; ++y)
            for (int x = 0; x < alone.width; ++x)
                if (distance(pixelAt(alone, x, y), face) > 24) {
                    inked.left = std::min<LONG>(inked.left, x);
                    inked.top = std::min<LONG>(inked.top, y);
                    inked.right = std::max<LONG>(inked.right, x + 1);
                    inked.bottom = std::max<LONG>(inked.bottom, y + 1);
                }
        ASSERT_LT(inked.left, inked.right) << "the label drawn alone has no ink";
        int differing = 0, worst = 0;
        std::string rows;
        for (int y = inked.top; y < inked.bottom; ++y) {
            for (int x = inked.left; x < inked.right; ++x) {
                const int d = distance(pixelAt(window, box.left + x, box.top + y), pixelAt(alone, x, y));
                worst = std::max(worst, d);
                // A channel difference of up to 48 is tolerated. The rows build a map for the
                // failure message, with # at each pixel beyond that.
                if (d > 48) ++differing;
                rows += d > 48 ? '#' : '.';
            }
            rows += '\n';
        }
        EXPECT_EQ(differing, 0) << "worst difference " << worst << " in the label's ink area "
                                << inked.right - inked.left << " x " << inked.bottom - inked.top
                                << " (# differs):\n"
                                << rows;
    }

    // Each help pop-up, opened by its icon in turn: drawn at its size, with its text and close button. The
    // pop-ups take their pictures when first shown, from one set for all four.
    struct HelpCase {
        int iconTop;
        const wchar_t* className;
        const wchar_t* title;
        const char* name;
        SIZE client;
    };
    const HelpCase helps[] = {
        {42, L"TForm3", L"Form3", "Form3", {409, 24}},
        {94, L"TForm4", L"Form4", "Form4", {621, 56}},
        {144, L"TForm5", L"Form5", "Form5", {475, 56}},
        {195, L"TForm6", L"Form6", "Form6", {612, 58}},
    };
    for (const HelpCase& help : helps) {
        SCOPED_TRACE(testing::Message() << "the pop-up " << help.name);
        clickAt(screenPoint(window_, 165 + 10, help.iconTop + 10, dpi));
        // FindWindowW also finds hidden windows, so the handle is looked up once. If it is null,
        // IsWindowVisible stays false and the wait fails.
        HWND popup = FindWindowW(help.className, help.title);
        ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(popup) != FALSE; }));
        waitUntil([] { return false; }, 500ms);
        GetClientRect(popup, &client);
        EXPECT_NEAR(client.right, MulDiv(help.client.cx, static_cast<int>(dpi), 96), 1);
        EXPECT_NEAR(client.bottom, MulDiv(help.client.cy, static_cast<int>(dpi), 96), 1);
        const Capture shown = captureWindow(popup);
        // The file name carries only the DPI, so one pop-up of the four is saved; the checks run
        // on all of them.
        if (help.iconTop == 94) {
            EXPECT_TRUE(savePng(shown, folder / (L"KivPanel-help-" + suffix)));
        }
        // Only the left half is counted, so that the close button at the right cannot pass for
        // text.
        EXPECT_GE(shown.colours({0, 0, shown.width / 2, shown.height}), 2u) << "the pop-up shows no text";
        // The close button: a red square with a white cross, 27 x 27 at the pop-up's top right.
        const int side = MulDiv(20, static_cast<int>(dpi), 96);
        EXPECT_GE(shown.colours({shown.width - side, 0, shown.width, std::min(side, shown.height)}), 2u)
            << "no close button";
        // The middle of the button: on a client area 409 wide at 96 DPI the side is 20 and the
        // point is (399, 10).
        POINT close{client.right - side / 2, side / 2};
        ClientToScreen(popup, &close);
        clickAt(close);
        EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(popup) == FALSE; }))
            << "the close button did nothing";
    }

    // Switched off, the group greys: the reset button's arrow loses its warm colour with it.
    auto warmPixels = [&](const Capture& capture) {
        const RECT arrow = at(205, 266, 22, 22);
        int warm = 0;
        for (int y = arrow.top; y < arrow.bottom; ++y)
            for (int x = arrow.left; x < arrow.right; ++x) {
                const std::uint32_t p = pixelAt(capture, x, y);
                // Counts a pixel when red exceeds blue by more than 80: 0xE08020 has 224 against
                // 32 and counts, while a grey has equal channels and never does.
                warm += static_cast<int>((p >> 16) & 0xFF) - static_cast<int>(p & 0xFF) > 80;
            }
        return warm;
    };
    // Shows that the arrow is found in the enabled window; without this, the count of 0 expected
    // below could come from looking in the wrong place.
    EXPECT_GT(warmPixels(window), 10) << "the reset button's arrow in its colour";
    writeSetting(L"Enabled", 0);
    deliver(WM_POWERBROADCAST, 7);  // resume from suspend: a load
    // The disabled first slider is the sign that the new setting has reached the controls; the
    // pause after it leaves time for repainting.
    ASSERT_TRUE(waitUntil([&] { return !IsWindowEnabled(GetDlgItem(window_, 15)); }));
    waitUntil([] { return false; }, 500ms);
    const Capture off = captureWindow(window_);
    EXPECT_TRUE(savePng(off, folder / (L"KivPanel-settings-off-" + suffix)));
    EXPECT_EQ(warmPixels(off), 0) << "the reset button's arrow stayed bright in the greyed group";
}

// At 96 DPI the design sizes hold as they are, at 192 they double exactly, and at 144 odd sizes
// end in halves and exercise the rounding.
INSTANTIATE_TEST_SUITE_P(Dpi, ScreenshotTest, ::testing::Values(96u, 144u, 192u));

}  // namespace
