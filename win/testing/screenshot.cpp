/*
 * Copies what the screen shows of a window into 32-bit pixels, counts their colours and encodes
 * them as PNG; also measures control texts against their room and sets the user's display DPI in
 * the registry. A capture owns its pixels, so it outlives the GDI objects it came from. The text
 * check lends one font to a callback run for the window's descendants and gathers its findings
 * through the same struct. The DPI is written on construction and put back on destruction.
 */
#include "screenshot.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "win/module_path.h"
#include "win/registry.h"

namespace kiv::win::testing {

// The area is in the capture's pixels, right and bottom excluded, and is cut to it: {-5, 0, 3, 2}
// reads columns 0 to 2 of rows 0 and 1. The mask drops alpha, so only red, green and blue tell
// colours apart.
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
    // A negative height makes the rows top-down, so pixel (x, y) lies at y * width + x, as
    // colours() expects.
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, capture.width, capture.height, screen, frame.left, frame.top, SRCCOPY);
    // GDI may batch its calls; the copy has to be finished before the bits are read directly.
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    capture.pixels.assign(words, words + capture.width * capture.height);
    // The screen copy carries no meaningful alpha; 255 keeps the PNG, written as BGRA, opaque.
    for (auto& p : capture.pixels) p |= 0xFF000000;
    // A bitmap can be deleted only once no DC holds it, and its bits go with it, so the pixels
    // were copied first.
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
    // The chain stops at the first failure and leaves the later pointers null, hence the checks
    // before each Release.
    bool saved =
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(capture.width), static_cast<UINT>(capture.height)));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // Rows have no padding: 200 x 100 pixels give a stride of 800 and 80000 bytes. WIC wants the
    // frame committed before its encoder.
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

std::filesystem::path screenshotFolder() {
    if (const wchar_t* named = _wgetenv(L"KIV_SCREENSHOTS"); named && *named) return named;
    return std::filesystem::path(modulePath()).parent_path().parent_path() / L"screenshots";
}

namespace {

std::string utf8(const std::wstring& text) {
    std::string out(static_cast<std::size_t>(
                        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr,
                        nullptr);
    // With length -1 the count includes the terminating null, which is cut off here: "é" gives 3
    // bytes, then 2. A failed conversion counts 0 and stays empty.
    if (!out.empty()) out.pop_back();
    return out;
}

// The text as drawn: an ampersand marks the access key and takes no room, two of them draw one.
std::wstring drawnText(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the ampersand and takes the next character as it is: "&Open" gives "Open", "A &&
        // B" gives "A & B". One at the very end is kept.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

struct FitSearch {
    HFONT font;
    std::vector<std::string> misfits;
};

// Returns TRUE on every path, since FALSE would end the enumeration and leave later controls
// unmeasured.
BOOL CALLBACK checkFit(HWND control, LPARAM search) {
    auto& found = *reinterpret_cast<FitSearch*>(search);
    if (!IsWindowVisible(control)) return TRUE;
    wchar_t className[64] = L"";
    GetClassNameW(control, className, 64);
    const bool isStatic = _wcsicmp(className, L"Static") == 0;
    const bool isButton = _wcsicmp(className, L"Button") == 0;
    if (!isStatic && !isButton) return TRUE;
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (isStatic && (style & SS_TYPEMASK) > SS_RIGHT && (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP &&
        (style & SS_TYPEMASK) != SS_SIMPLE)
        return TRUE;  // a picture, a frame or a rectangle
    wchar_t raw[1024] = L"";
    GetWindowTextW(control, raw, 1024);
    const std::wstring text = (isStatic && (style & SS_NOPREFIX)) ? std::wstring(raw) : drawnText(raw);
    if (text.empty()) return TRUE;
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, found.font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE needed{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &needed);
    long room = client.right;
    const LONG_PTR type = style & BS_TYPEMASK;
    const bool wraps = isStatic ? ((style & SS_TYPEMASK) <= SS_RIGHT) : (style & BS_MULTILINE) != 0;
    // The check mark or the button's border takes room from the text; a group box keeps the full
    // width. With an edge of 2 px, a push button 100 px wide has 100 - 2 * 3 = 94.
    if (isButton && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                     type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE))
        room -= GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE);
    else if (isButton && type != BS_GROUPBOX)
        room -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);  // the edge and the focus rectangle inside it
    std::string misfit;
    if (wraps && isStatic) {
        // DT_CALCRECT draws nothing: it sets the height the wrapped text needs, and widens the box
        // for a word too long to break, which the test of box.right catches.
        RECT box{0, 0, client.right, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK);
        const long line = std::max(1L, static_cast<long>(metrics.tmHeight));
        // Rounded up, while the room rounds to the nearest line: at 16 px a line, a text 48 px
        // high has 3 lines, which fit in 40 px (48 / 16 = 3) but not in 39 (47 / 16 = 2).
        const long lines = (box.bottom + line - 1) / line;
        const long lineRoom = std::max(1L, (client.bottom + line / 2) / line);
        if (lines > lineRoom || box.right > client.right)
            misfit = std::to_string(lines) + " lines of " + std::to_string(line) + " px, " +
                     std::to_string(box.right) + " px wide, for " + std::to_string(client.right) + " x " +
                     std::to_string(client.bottom);
    } else if (needed.cx > room) {
        misfit = std::to_string(needed.cx) + " px for " + std::to_string(room);
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (!misfit.empty()) found.misfits.push_back(utf8(className) + " \"" + utf8(text) + "\": " + misfit);
    return TRUE;
}

}  // namespace

std::vector<std::string> textsThatDoNotFit(HWND window, const wchar_t* face, int points) {
    const int dpi = static_cast<int>(GetDpiForWindow(window));
    // A negative height asks for the character height without internal leading: 9 points are 12 px
    // at 96 DPI and 18 at 144. A DPI of 0, the answer for an invalid window, counts as 96.
    FitSearch found{CreateFontW(-MulDiv(points, dpi > 0 ? dpi : 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face),
                    {}};
    EnumChildWindows(window, checkFit, reinterpret_cast<LPARAM>(&found));
    DeleteObject(found.font);
    return found.misfits;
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
    // Has to be read before the new value overwrites it; the destructor writes it back or, where
    // there was none, deletes the value.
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
