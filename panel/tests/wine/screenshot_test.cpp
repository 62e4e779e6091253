// Screenshots of the settings window and a help pop-up at 96 and 144 DPI, with a Japanese font standing in
// for "Yu Gothic", saved as PNG files under build/win64/screenshots/.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <string>

#include "panel_fixture.h"
#include "win/testing/screenshot.h"

namespace fs = std::filesystem;
using namespace kiv::panel::testing;
using namespace kiv::win::testing;

namespace {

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

TEST_P(ScreenshotTest, TheWindowAndAHelpPopupAreDrawnAtTheirSizes) {
    const unsigned dpi = GetParam();
    const fs::path folder = buildFolder().parent_path() / L"screenshots";
    fs::create_directories(folder);
    {
        DisplaySettings display(dpi);
        start();
    }
    writeSetting(L"Enabled", 1);
    writeSetting(L"Threshold", 2);
    writeSetting(L"Speed", 5);
    writeSetting(L"Stop", 4);
    clickTray({300, 950});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    waitUntil([] { return false; }, 500ms);

    RECT client{};
    GetClientRect(window_, &client);
    const int wantWidth = MulDiv(395, static_cast<int>(dpi), 96);
    const int wantHeight = MulDiv(313, static_cast<int>(dpi), 96);
    EXPECT_NEAR(client.right, wantWidth, 1);
    EXPECT_NEAR(client.bottom, wantHeight, 1);

    const Capture window = captureWindow(window_);
    const std::wstring suffix = std::to_wstring(dpi) + L"dpi.png";
    EXPECT_TRUE(savePng(window, folder / (L"KivPanel-settings-" + suffix)));
    const auto at = [&](int x, int y, int w, int h) {
        return RECT{MulDiv(x, static_cast<int>(dpi), 96), MulDiv(y, static_cast<int>(dpi), 96),
                    MulDiv(x + w, static_cast<int>(dpi), 96), MulDiv(y + h, static_cast<int>(dpi), 96)};
    };
    EXPECT_GT(window.colours({0, 0, window.width, window.height}), 64u) << "a blank or flat image";
    EXPECT_GE(window.colours(at(8, 42, 144, 21)), 2u) << "the switch's label has no text";
    EXPECT_GE(window.colours(at(15, 96, 143, 17)), 2u) << "the start sensitivity's label has no text";
    EXPECT_GT(window.colours(at(3, 3, 389, 32)), 8u) << "no title bar picture";
    EXPECT_GT(window.colours(at(198, 256, 175, 40)), 8u) << "no reset button picture";

    // The help pop-up of the start sensitivity.
    clickAt(screenPoint(window_, 165 + 10, 94 + 10, dpi));
    HWND popup = FindWindowW(L"TForm4", L"Form4");
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(popup) != FALSE; }));
    waitUntil([] { return false; }, 500ms);
    GetClientRect(popup, &client);
    EXPECT_NEAR(client.right, MulDiv(621, static_cast<int>(dpi), 96), 1);
    EXPECT_NEAR(client.bottom, MulDiv(56, static_cast<int>(dpi), 96), 1);
    const Capture help = captureWindow(popup);
    EXPECT_TRUE(savePng(help, folder / (L"KivPanel-help-" + suffix)));
    EXPECT_GE(help.colours({0, 0, help.width / 2, help.height}), 2u) << "the pop-up shows no text";
    EXPECT_GT(help.colours({help.width - MulDiv(26, static_cast<int>(dpi), 96), 0, help.width,
                            MulDiv(20, static_cast<int>(dpi), 96)}),
              2u)
        << "no close button";
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScreenshotTest, ::testing::Values(96u, 144u));

}  // namespace
