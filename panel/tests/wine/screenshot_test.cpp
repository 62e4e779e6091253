// Screenshots of the settings window and a help pop-up at 96 and 144 DPI, with a Japanese font standing in
// for "Yu Gothic", saved as PNG files under build/win64/screenshots/.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>

#include <set>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "win/registry.h"

namespace fs = std::filesystem;
using namespace kiv::panel::testing;

namespace {

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // BGRA, top-down

    std::size_t colours(RECT area) const {
        std::set<std::uint32_t> seen;
        for (int y = std::max(0L, area.top); y < std::min<long>(height, area.bottom); ++y)
            for (int x = std::max(0L, area.left); x < std::min<long>(width, area.right); ++x)
                seen.insert(pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF);
        return seen.size();
    }
};

// What the screen shows of the window, as the user sees it.
Capture captureWindow(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    Capture capture;
    capture.width = frame.right - frame.left;
    capture.height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, frame.left, frame.top, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    capture.pixels.assign(words, words + capture.width * capture.height);
    for (auto& p : capture.pixels) p |= 0xFF000000;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return capture;
}

// Writes the capture as a PNG file through the system's imaging codecs.
bool savePng(const Capture& capture, const fs::path& file) {
    IWICImagingFactory* factory = nullptr;
    if (FAILED(
            CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return false;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    bool saved =
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(capture.width), static_cast<UINT>(capture.height)));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    saved = saved && SUCCEEDED(frame->SetPixelFormat(&format)) &&
            SUCCEEDED(frame->WritePixels(
                static_cast<UINT>(capture.height), static_cast<UINT>(capture.width) * 4,
                static_cast<UINT>(capture.pixels.size() * 4),
                reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(capture.pixels.data())))) &&
            SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    factory->Release();
    return saved;
}

// The prefix's font replacement and display DPI for one run of the panel, put back afterwards. Wine reads
// both when a process starts.
class DisplaySettings {
  public:
    explicit DisplaySettings(DWORD dpi) {
        auto fonts = kiv::win::registry::createKey(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements",
                                                   KEY_SET_VALUE);
        // The proportional face: its kana are as narrow as the panel's own font's, so the lines fit.
        const wchar_t family[] = L"IPAPGothic";
        if (fonts)
            RegSetValueExW(fonts.get(), L"Yu Gothic", 0, REG_SZ, reinterpret_cast<const BYTE*>(family),
                           sizeof family);
        desktop_ = kiv::win::registry::createKey(HKEY_CURRENT_USER, L"Control Panel\\Desktop",
                                                 KEY_QUERY_VALUE | KEY_SET_VALUE);
        previous_ = kiv::win::registry::readDword(desktop_.get(), L"LogPixels");
        kiv::win::registry::writeDword(desktop_.get(), L"LogPixels", dpi);
    }
    ~DisplaySettings() {
        if (previous_)
            kiv::win::registry::writeDword(desktop_.get(), L"LogPixels", *previous_);
        else
            RegDeleteValueW(desktop_.get(), L"LogPixels");
    }

  private:
    kiv::win::unique_hkey desktop_;
    std::optional<std::uint32_t> previous_;
};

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
