#include "screenshot.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <set>

#include "win/registry.h"

namespace kiv::win::testing {

std::size_t Capture::colours(RECT area) const {
    std::set<std::uint32_t> seen;
    for (int y = std::max(0L, area.top); y < std::min<long>(height, area.bottom); ++y)
        for (int x = std::max(0L, area.left); x < std::min<long>(width, area.right); ++x)
            seen.insert(pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF);
    return seen.size();
}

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
bool savePng(const Capture& capture, const std::filesystem::path& file) {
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

DisplaySettings::DisplaySettings(DWORD dpi) {
    auto fonts =
        registry::createKey(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", KEY_SET_VALUE);
    // The proportional face: its kana are as narrow as the panel's own font's, so the lines fit.
    const wchar_t family[] = L"IPAPGothic";
    if (fonts)
        RegSetValueExW(fonts.get(), L"Yu Gothic", 0, REG_SZ, reinterpret_cast<const BYTE*>(family),
                       sizeof family);
    desktop_ =
        registry::createKey(HKEY_CURRENT_USER, L"Control Panel\\Desktop", KEY_QUERY_VALUE | KEY_SET_VALUE);
    previous_ = registry::readDword(desktop_.get(), L"LogPixels");
    registry::writeDword(desktop_.get(), L"LogPixels", dpi);
}

DisplaySettings::~DisplaySettings() {
    if (previous_)
        registry::writeDword(desktop_.get(), L"LogPixels", *previous_);
    else
        RegDeleteValueW(desktop_.get(), L"LogPixels");
}

}  // namespace kiv::win::testing
