// The panel's pictures, icon and style as the program loads them from its own resources, drawn for real.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <objbase.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panel/win32/app_icon.h"
#include "panel/win32/picture.h"
#include "panel/win32/style_manager.h"
#include "win/module_path.h"

namespace kiv::panel::win32 {
namespace {

// The handle of the running test program. The pictures, style and icon are looked up in its
// resources, and the slider windows are registered under it.
HMODULE self() {
    return GetModuleHandleW(nullptr);
}

// A 32-bit top-down drawing surface of a known colour, with its pixels at hand.
class Surface {
  public:
    // Creates the pixel memory, selects it into a memory DC and clears it to background, so GDI
    // calls on dc() and direct reads through bits_ see the same pixels.
    Surface(int width, int height, COLORREF background) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down. Row y then starts at bits_[y *
        // width_], which fill and at rely on; 32-bit rows need no padding.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // No DC is needed here, because DIB_RGB_COLORS takes nothing from a DC's palette.
        bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<std::uint32_t*>(bits);
        dc_.reset(CreateCompatibleDC(nullptr));
        // The bitmap the DC came with is kept, so that the destructor can put it back.
        previous_ = SelectObject(dc_.get(), bitmap_.get());
        fill(background);
    }
    // Puts the DC's first bitmap back before the members go, since a bitmap should not be deleted
    // while it is selected into a DC.
    ~Surface() { SelectObject(dc_.get(), previous_); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return bitmap_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Writes the memory directly, so batched GDI drawing is flushed first and cannot land on top
    // of the fill later. COLORREF keeps red in the low byte while the DIB keeps blue there, so
    // RGB(0x35, 0x2E, 0x2A), which is 0x002A2E35, is stored as 0x00352E2A. The top byte stays
    // zero.
    void fill(COLORREF colour) {
        GdiFlush();
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = GetBValue(colour) | GetGValue(colour) << 8 | GetRValue(colour) << 16;
    }
    // Flushes GDI before reading, or the pixel could still lack the latest drawing. The caller
    // keeps x and y inside the surface; nothing checks them here.
    COLORREF at(int x, int y) const {
        GdiFlush();
        std::uint32_t p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

  private:
    int width_, height_;
    // Declared before dc_, so it is destroyed after it: the DC is gone by the time the bitmap is
    // deleted.
    unique_hbitmap bitmap_;
    unique_hdc dc_;
    HGDIOBJ previous_ = nullptr;
    // Points into the DIB section's own memory, so it is valid just as long as bitmap_ lives and
    // is not freed separately.
    std::uint32_t* bits_ = nullptr;
};

// The largest difference in any one channel, not a sum. The normal thumb (CD, B4, 9A) and the
// pressed one (E0, A4, 5A) differ by 19, 16 and 64, so their distance is 64, and a tolerance of 16
// tells them apart.
int distance(COLORREF a, COLORREF b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// Formats a colour in red, green, blue order for failure messages, the order in which the expected
// values are written in the tests.
std::string hex(COLORREF c) {
    char text[16];
    wsprintfA(text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// ----------------------------------------------------------------------------------------------------------
// Pictures

constexpr unsigned kDpis[] = {96, 120, 144, 168, 192, 240};

// One row of the picture test. An empty transparent point skips the see-through check; an empty
// opaque point makes the test count pixels over the whole picture instead.
struct PicturePoints {
    PanelPicture picture;
    const char* name;
    std::optional<POINT> transparent;  // design coordinates of a pixel the picture leaves see-through
    std::optional<POINT> opaque;       // and of one it covers fully
};

// Corners are rounded off; the middles are solid. The title is lettering, whose opaque pixels the test looks
// for itself; the pop-ups' background and close button cover everything.
const PicturePoints kPoints[] = {
    {PanelPicture::TitleBar, "title bar", POINT{0, 0}, POINT{194, 16}},
    {PanelPicture::Title, "title", POINT{0, 0}, std::nullopt},
    {PanelPicture::Close, "close", POINT{0, 0}, POINT{13, 13}},
    {PanelPicture::SwitchOn, "switch on", POINT{0, 0}, POINT{16, 16}},
    {PanelPicture::SwitchOff, "switch off", POINT{0, 0}, POINT{16, 16}},
    {PanelPicture::HelpEnabled, "help", POINT{0, 0}, POINT{10, 10}},
    {PanelPicture::HelpDisabled, "help greyed", POINT{0, 0}, POINT{10, 10}},
    {PanelPicture::ResetReleased, "reset released", POINT{0, 0}, POINT{87, 20}},
    {PanelPicture::ResetPressed, "reset pressed", POINT{0, 0}, POINT{87, 20}},
    {PanelPicture::ResetDisabled, "reset greyed", POINT{0, 0}, POINT{87, 20}},
    {PanelPicture::PopupBackground, "pop-up background", std::nullopt, POINT{600, 100}},
    {PanelPicture::PopupClose, "pop-up close", std::nullopt, POINT{0, 0}},
};

// Scales a design point from 96 DPI, dropping the fraction: x = 194 at 120 DPI is 242.5 and
// becomes 242. The DPI is cast to LONG to keep the arithmetic signed.
POINT atDpi(POINT design, unsigned dpi) {
    return {static_cast<LONG>(design.x * static_cast<LONG>(dpi) / 96),
            static_cast<LONG>(design.y * static_cast<LONG>(dpi) / 96)};
}

// Each picture is drawn onto a green and a magenta surface, and comparing the two results shows
// how much of the background comes through without reading the picture's alpha.
TEST(PanelPictures, EveryPictureLoadsAtEveryDpiWithItsSizeAndTransparency) {
    const COLORREF green = RGB(0, 255, 0), magenta = RGB(255, 0, 255);
    for (const PicturePoints& p : kPoints) {
        for (unsigned dpi : kDpis) {
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(dpi) + " DPI");
            Picture picture = loadPicture(self(), p.picture, dpi);
            // The assertion ends the whole test, not just this size, because the lines below use
            // the picture.
            ASSERT_TRUE(picture);
            const PixelSize want = pictureSize(p.picture, dpi);
            EXPECT_EQ(picture.width(), want.width);
            EXPECT_EQ(picture.height(), want.height);

            // Drawn onto two backgrounds: see-through pixels show each background, covered ones neither.
            Surface onGreen(want.width, want.height, green), onMagenta(want.width, want.height, magenta);
            ASSERT_TRUE(picture.draw(onGreen.dc(), 0, 0));
            ASSERT_TRUE(picture.draw(onMagenta.dc(), 0, 0));
            if (p.transparent) {
                // The background must come through exactly on both surfaces, so even a faint tint
                // at this point fails.
                POINT t = atDpi(*p.transparent, dpi);
                EXPECT_EQ(onGreen.at(t.x, t.y), green);
                EXPECT_EQ(onMagenta.at(t.x, t.y), magenta);
            }
            if (p.opaque) {
                POINT o = atDpi(*p.opaque, dpi);
                // Equal colours on two different backgrounds mean that neither contributes to the
                // pixel.
                EXPECT_EQ(onGreen.at(o.x, o.y), onMagenta.at(o.x, o.y)) << hex(onGreen.at(o.x, o.y));
                // The equality above does not say what was drawn; this demands a colour well away
                // from the green background.
                EXPECT_GT(distance(onGreen.at(o.x, o.y), green), 60);
            } else {
                // A touched pixel differs from the green background; a covered one is also the
                // same on both surfaces. A half-transparent edge pixel therefore counts as touched
                // but not as covered, and lettering needs enough of both.
                int covered = 0, touched = 0;
                for (int y = 0; y < want.height; ++y) {
                    for (int x = 0; x < want.width; ++x) {
                        touched += onGreen.at(x, y) != green;
                        covered += onGreen.at(x, y) == onMagenta.at(x, y) && onGreen.at(x, y) != green;
                    }
                }
                EXPECT_GT(touched, want.width * want.height / 10) << "too little is drawn";
                EXPECT_GT(covered, 20) << "nothing is solid";
            }
        }
    }
}

// Both pictures go onto one surface, background first. The black fill would show at the two
// opposite corners if the background did not reach them, and the close button is then drawn on top
// of the white.
TEST(PanelPictures, ThePopupPicturesHaveTheirColours) {
    Picture close = loadPicture(self(), PanelPicture::PopupClose, 96);
    Picture back = loadPicture(self(), PanelPicture::PopupBackground, 96);
    Surface surface(1224, 235, RGB(0, 0, 0));
    ASSERT_TRUE(back.draw(surface.dc(), 0, 0));
    EXPECT_EQ(surface.at(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(surface.at(1223, 234), RGB(255, 255, 255));
    ASSERT_TRUE(close.draw(surface.dc(), 0, 0));
    EXPECT_EQ(surface.at(1, 1), RGB(184, 37, 46));      // the dark red square
    EXPECT_EQ(surface.at(13, 13), RGB(255, 255, 255));  // the middle of the white cross
}

// The rectangle's right and bottom edges are exclusive, so column 53 is the last one drawn and
// must already be red, while (56, 56) lies outside and must keep the black fill.
TEST(PanelPictures, StretchedDrawingFillsTheDestination) {
    Picture close = loadPicture(self(), PanelPicture::PopupClose, 96);
    Surface surface(60, 60, RGB(0, 0, 0));
    ASSERT_TRUE(close.draw(surface.dc(), RECT{0, 0, 54, 54}));
    EXPECT_EQ(surface.at(53, 2), RGB(184, 37, 46));
    EXPECT_EQ(surface.at(56, 56), RGB(0, 0, 0));
}

// Covers the ways to end up without a picture: an unknown resource name, a resource that is not an
// image, a module without the panel's pictures, and a Picture that was never loaded, whose draw
// reports false.
TEST(PanelPictures, MissingOrUndecodableResourcesGiveNoPicture) {
    EXPECT_FALSE(loadPngResource(self(), L"PNG", L"NO_SUCH_PICTURE"));
    // The style text is no PNG.
    EXPECT_FALSE(loadPngResource(self(), L"VCLSTYLE", L"SMOKEYQUARTZKAMRI"));
    // kernel32.dll is already loaded in every Windows process, so its handle needs no loading or
    // freeing here.
    EXPECT_FALSE(loadPicture(GetModuleHandleW(L"kernel32.dll"), PanelPicture::Close, 96));
    Picture empty;
    Surface surface(4, 4, RGB(1, 2, 3));
    EXPECT_FALSE(empty.draw(surface.dc(), 0, 0));
}

// A null name at 120 DPI means that there is no resource made for that DPI, not that the picture
// is unavailable: the loading test above expects every picture at 120 DPI too, with the scaled
// size.
TEST(PanelPictures, ResourceNamesFollowThePictureAndDpi) {
    EXPECT_STREQ(pictureResourceName(PanelPicture::TitleBar, 144), L"TITLEBAR_144");
    EXPECT_STREQ(pictureResourceName(PanelPicture::PopupClose, 96), L"POPUPCLOSE_96");
    EXPECT_EQ(pictureResourceName(PanelPicture::Close, 120), nullptr);
    EXPECT_EQ(designSize(PanelPicture::Close), (PixelSize{27, 26}));
    EXPECT_EQ(designSize(PanelPicture::PopupBackground), (PixelSize{1224, 235}));
}

// The thread enters the multithreaded apartment before the loader runs. A later request on this
// thread for a single-threaded apartment would fail with RPC_E_CHANGED_MODE, and loading has to
// work all the same.
TEST(PanelPictures, LoadsWhereTheThreadAlreadyUsesComMultiThreaded) {
    HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Picture picture = loadPicture(self(), PanelPicture::SwitchOn, 144);
    EXPECT_TRUE(picture);
    EXPECT_EQ(picture.width(), 48);
    // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize; a failed one
    // must not be balanced.
    if (SUCCEEDED(com)) CoUninitialize();
}

// ----------------------------------------------------------------------------------------------------------
// Style

class DataModule {
  public:
    // Opens a program lying in the test program's own folder. The path is cut after its last
    // backslash and the name is appended character by character, which is right for plain ASCII
    // names. A failed load leaves a null handle, which get() hands on.
    explicit DataModule(const char* program) {
        std::wstring path = win::modulePath(nullptr);
        path = path.substr(0, path.find_last_of(L'\\') + 1);
        for (const char* c = program; *c; ++c) path += static_cast<wchar_t>(*c);
        // Mapped as data, the other program runs no code and has no imports resolved. The handle
        // serves for reading resources and not for calling functions.
        module_ =
            LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    ~DataModule() {
        if (module_) FreeLibrary(module_);
    }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    HMODULE get() const { return module_; }

  private:
    HMODULE module_ = nullptr;
};

// A successful load has a style, no error and an empty message. The message is narrowed character
// by character for the failure output, which suits its English text.
TEST(PanelStyle, TheProgramsStyleLoads) {
    StyleLoad load = loadPanelStyle(self());
    ASSERT_TRUE(load.style) << std::string(load.message.begin(), load.message.end());
    EXPECT_EQ(load.error, StyleLoadError::None);
    EXPECT_TRUE(load.message.empty());
    EXPECT_EQ(load.style->name, "Smokey Quartz Kamri");
    EXPECT_EQ(load.style->windowFace, (Colour{0x35, 0x2E, 0x2A}));
}

// The helper program opens properly but carries no style, so the result must be Missing rather
// than Malformed, with a message that names the resource type and name to look for.
TEST(PanelStyle, AMissingStyleIsItsOwnError) {
    DataModule module("panel_style_missing.exe");
    ASSERT_TRUE(module.get());
    StyleLoad load = loadPanelStyle(module.get());
    EXPECT_FALSE(load.style);
    EXPECT_EQ(load.error, StyleLoadError::Missing);
    EXPECT_EQ(load.message,
              L"The visual style \"Smokey Quartz Kamri\" is missing from the program's resources "
              L"(VCLSTYLE SMOKEYQUARTZKAMRI).");
}

// The helper program's style text has a misspelt key on its third line. The message must give both
// the line and the key, and no half-read style may be returned.
TEST(PanelStyle, AMalformedStyleNamesItsFault) {
    DataModule module("panel_style_malformed.exe");
    ASSERT_TRUE(module.get());
    StyleLoad load = loadPanelStyle(module.get());
    EXPECT_FALSE(load.style);
    EXPECT_EQ(load.error, StyleLoadError::Malformed);
    EXPECT_EQ(
        load.message,
        L"The visual style \"Smokey Quartz Kamri\" cannot be applied: line 3: unknown key 'window.fase'");
}

// Checks the two kinds of PanelLook, one built from a style and one built without, and then what
// the styled one does to a DC.
TEST(PanelStyle, TheLookGivesThePaletteOrTheSystemColours) {
    StyleLoad load = loadPanelStyle(self());
    ASSERT_TRUE(load.style);
    PanelLook styled(*load.style);
    EXPECT_TRUE(styled.styled());
    EXPECT_EQ(styled.windowFace(), RGB(0x35, 0x2E, 0x2A));
    EXPECT_EQ(styled.labelText(true), RGB(0xF2, 0xE8, 0xDC));
    EXPECT_EQ(styled.labelText(false), RGB(0x85, 0x79, 0x6F));
    EXPECT_EQ(styled.popupBackground(), RGB(255, 255, 255));
    LOGBRUSH brush{};
    // A brush handle does not show its colour, so GetObjectW reads it back from the brush itself.
    ASSERT_TRUE(GetObjectW(styled.windowBrush(), sizeof(brush), &brush));
    EXPECT_EQ(brush.lbColor, RGB(0x35, 0x2E, 0x2A));

    PanelLook plain;
    EXPECT_FALSE(plain.styled());
    EXPECT_EQ(plain.windowFace(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(plain.labelText(false), GetSysColor(COLOR_GRAYTEXT));

    Surface surface(40, 30, RGB(0, 0, 0));
    // Asks for a disabled label. The call sets the text colour and transparent background mode on
    // the DC and returns the brush for the label's background, the way a WM_CTLCOLORSTATIC handler
    // answers.
    HBRUSH answer = styled.colourLabel(surface.dc(), false);
    EXPECT_EQ(answer, styled.windowBrush());
    EXPECT_EQ(GetTextColor(surface.dc()), RGB(0x85, 0x79, 0x6F));
    EXPECT_EQ(GetBkMode(surface.dc()), TRANSPARENT);

    // At 96 DPI the frame is three pixels wide: column 2 belongs to it, column 3 is still the
    // black inside. Pixel (39, 29) is the last inside the rectangle, whose right and bottom edges
    // are exclusive.
    styled.drawFrame(surface.dc(), RECT{0, 0, 40, 30}, 96);
    EXPECT_EQ(surface.at(0, 0), RGB(0x7A, 0x6E, 0x66));
    EXPECT_EQ(surface.at(2, 15), RGB(0x7A, 0x6E, 0x66));
    EXPECT_EQ(surface.at(3, 15), RGB(0, 0, 0));
    EXPECT_EQ(surface.at(39, 29), RGB(0x7A, 0x6E, 0x66));
    // Wipes the first frame, so that the pixels checked next come from the 192 DPI drawing alone.
    // There the frame is six pixels wide, columns 0 to 5.
    surface.fill(RGB(0, 0, 0));
    styled.drawFrame(surface.dc(), RECT{0, 0, 40, 30}, 192);
    EXPECT_EQ(surface.at(5, 15), RGB(0x7A, 0x6E, 0x66));
    EXPECT_EQ(surface.at(6, 15), RGB(0, 0, 0));
}

// ----------------------------------------------------------------------------------------------------------
// The sliders: a real trackbar whose parent answers its custom draw with the look.

class SliderHost {
  public:
    // Builds a hidden parent and a real trackbar in it, both sized for dpi without regard to the
    // screen's own DPI. The look is held by reference and must outlive the host.
    SliderHost(const PanelLook& look, unsigned dpi) : look_(look), dpi_(dpi) {
        // Makes sure that the trackbar's window class is registered before a window of it is
        // created.
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
        InitCommonControlsEx(&init);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &SliderHost::procedure;
        wc.hInstance = self();
        wc.lpszClassName = L"KivPanelArtSliderHost";
        RegisterClassExW(&wc);  // a second host finds the class registered
        // Passes this as the creation parameter, from which procedure learns which host the window
        // belongs to.
        parent_ = CreateWindowExW(0, wc.lpszClassName, L"slider host", WS_POPUP, 0, 0, scaleToDpi(395, dpi),
                                  scaleToDpi(313, dpi), nullptr, nullptr, self(), this);
        trackbar_ =
            CreateWindowExW(0, TRACKBAR_CLASSW, L"",
                            WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_TOP | TBS_AUTOTICKS | TBS_FIXEDLENGTH, 0,
                            0, scaleToDpi(180, dpi), scaleToDpi(35, dpi), parent_, nullptr, self(), nullptr);
        // Eight positions, 0 to 7; TBS_AUTOTICKS gives each of them a tick.
        SendMessageW(trackbar_, TBM_SETRANGE, TRUE, MAKELPARAM(0, 7));
        SendMessageW(trackbar_, TBM_SETPAGESIZE, 0, 1);
        // The thumb length can be set because the trackbar was created with TBS_FIXEDLENGTH.
        SendMessageW(trackbar_, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(scaleToDpi(16, dpi)), 0);
        SendMessageW(trackbar_, TBM_SETPOS, TRUE, 3);
    }
    // Destroying the parent destroys the trackbar with it. Messages sent meanwhile still reach
    // procedure, which is fine because the host's members are alive until this body ends.
    ~SliderHost() {
        if (parent_) DestroyWindow(parent_);
    }
    SliderHost(const SliderHost&) = delete;
    SliderHost& operator=(const SliderHost&) = delete;

    HWND trackbar() const { return trackbar_; }
    int width() const { return scaleToDpi(180, dpi_); }
    int height() const { return scaleToDpi(35, dpi_); }
    // The rectangle is in the trackbar's client coordinates, so it can be used directly on a
    // surface painted at (0, 0); after paintInto with another origin, x and y have to be added.
    RECT thumb() const {
        RECT r{};
        SendMessageW(trackbar_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    RECT channel() const {
        RECT r{};
        SendMessageW(trackbar_, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // The trackbar paints itself into surface at (x, y), asking its parent as it does on screen.
    void paintInto(const Surface& surface, int x = 0, int y = 0) const {
        // The trackbar draws from its own (0, 0), so moving the DC's viewport origin places it on
        // the surface. The old origin is restored afterwards for whatever is drawn next.
        POINT previous{};
        SetViewportOrgEx(surface.dc(), x, y, &previous);
        // The message is sent, not posted, so the painting and the parent's custom-draw answers
        // are finished on return and no message loop is needed.
        SendMessageW(trackbar_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()),
                     PRF_CLIENT | PRF_ERASEBKGND);
        SetViewportOrgEx(surface.dc(), previous.x, previous.y, nullptr);
    }
    int customDraws() const { return customDraws_; }

  private:
    // The parent's window procedure. It turns the trackbar's custom-draw notifications into calls
    // on the look and hands the remaining messages to DefWindowProcW.
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(
                hwnd, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        // Null until WM_NCCREATE has stored the pointer. Windows can send messages such as
        // WM_GETMINMAXINFO before that, hence the checks of host below.
        auto* host = reinterpret_cast<SliderHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (host && msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == NM_CUSTOMDRAW) {
            ++host->customDraws_;
            // The look's answer goes back to the trackbar unchanged, because it decides which
            // drawing the control still does itself and which further stages it reports.
            return host->look_.onTrackbarCustomDraw(*reinterpret_cast<NMCUSTOMDRAW*>(lp), host->dpi_);
        }
        // The trackbar asks its parent for a background brush with this message; the look's window
        // brush makes it blend into the window.
        if (host && msg == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(host->look_.windowBrush());
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    const PanelLook& look_;
    unsigned dpi_;
    HWND parent_ = nullptr;
    HWND trackbar_ = nullptr;
    // Counts the custom-draw notifications, so a test can tell that the trackbar really asked its
    // parent and did not merely happen to show the right colours.
    int customDraws_ = 0;
};

// Falls back to the unstyled look if the style does not load, so a test that depends on the
// palette can check styled() first.
PanelLook styledLook() {
    StyleLoad load = loadPanelStyle(self());
    return load.style ? PanelLook(*load.style) : PanelLook();
}

// The colour a thumb shows in the middle of its body (the shading leaves the colour itself there).
COLORREF thumbMiddle(const Surface& surface, const RECT& thumb) {
    // Takes the pixel five eighths of the way down, a little below the centre: for a thumb from
    // row 10 to row 26 that is 10 + 16 * 5 / 8 = 20.
    return surface.at((thumb.left + thumb.right) / 2, thumb.top + (thumb.bottom - thumb.top) * 5 / 8);
}

// Paints at single and double scale and picks one pixel for each part. The surface starts out
// green, which is far from the palette, so a part left unpainted fails its check.
TEST(PanelSliders, TheStyledTrackbarPaintsChannelTicksAndThumbFromThePalette) {
    PanelLook look = styledLook();
    ASSERT_TRUE(look.styled());
    for (unsigned dpi : {96u, 192u}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        SliderHost host(look, dpi);
        Surface surface(host.width(), host.height(), RGB(0, 255, 0));
        host.paintInto(surface);
        EXPECT_GT(host.customDraws(), 0);
        const RECT thumb = host.thumb();
        const RECT channel = host.channel();

        EXPECT_LE(distance(thumbMiddle(surface, thumb), RGB(0xCD, 0xB4, 0x9A)), 16)
            << hex(thumbMiddle(surface, thumb));
        // The background is the window's face, from the parent's answer to WM_CTLCOLORSTATIC.
        EXPECT_EQ(surface.at(1, host.height() - 2), RGB(0x35, 0x2E, 0x2A));
        // The channel's groove, away from the thumb.
        const int channelY = (channel.top + channel.bottom) / 2;
        // Four design pixels in from the channel's left end, clear of the thumb at position 3. The
        // tolerance of 40 leaves room for shading in the groove.
        EXPECT_LE(distance(surface.at(channel.left + scaleToDpi(4, dpi), channelY), RGB(0x1E, 0x19, 0x16)),
                  40)
            << hex(surface.at(channel.left + scaleToDpi(4, dpi), channelY));
        // A tick above the thumb, in the middle of the first position's tick.
        const int tickX = channel.left + (thumb.right - thumb.left) / 2 - (dpi == 192 ? 1 : 0);
        const int tickY = thumb.top - scaleToDpi(2, dpi) - 1;
        EXPECT_EQ(surface.at(tickX, tickY), RGB(0xA8, 0x99, 0x8C));
        if (dpi == 192) {
            EXPECT_EQ(surface.at(tickX + 1, tickY), RGB(0xA8, 0x99, 0x8C));  // two pixels wide
        }
    }
}

// The normal thumb colour is 64 away from the pressed one, so the tolerance of 16 cannot mistake
// one for the other.
TEST(PanelSliders, ThePressedThumbTakesItsColour) {
    PanelLook look = styledLook();
    SliderHost host(look, 96);
    SetCapture(host.trackbar());  // the trackbar holds the mouse while the thumb is dragged
    Surface surface(host.width(), host.height(), RGB(0, 255, 0));
    host.paintInto(surface);
    // Released before the expectations, so that a failure does not leave the mouse captured for
    // later tests.
    ReleaseCapture();
    EXPECT_LE(distance(thumbMiddle(surface, host.thumb()), RGB(0xE0, 0xA4, 0x5A)), 16)
        << hex(thumbMiddle(surface, host.thumb()));
}

// No mouse message is sent here; placing the real cursor over the visible thumb is what has to
// make it hot. The hot and normal colours are 30 apart, beyond the tolerance of 16.
TEST(PanelSliders, TheHotThumbTakesItsColour) {
    PanelLook look = styledLook();
    SliderHost host(look, 96);
    // The other slider tests leave the host hidden, but a hidden window cannot lie under the
    // cursor. It is shown without being activated, so it does not take the focus.
    ShowWindow(GetParent(host.trackbar()), SW_SHOWNOACTIVATE);
    RECT thumb = host.thumb();
    POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    // The thumb's centre is in the trackbar's coordinates, while SetCursorPos wants screen
    // coordinates.
    ClientToScreen(host.trackbar(), &centre);
    POINT before{};
    GetCursorPos(&before);
    ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
    Surface surface(host.width(), host.height(), RGB(0, 255, 0));
    host.paintInto(surface);
    // The cursor goes back as soon as the painting is done, before any expectation can fail.
    SetCursorPos(before.x, before.y);
    EXPECT_LE(distance(thumbMiddle(surface, thumb), RGB(0xEB, 0xCF, 0xAA)), 16)
        << hex(thumbMiddle(surface, thumb));
}

TEST(PanelSliders, ADisabledTrackbarGreysItsTicks) {
    PanelLook look = styledLook();
    SliderHost host(look, 96);
    // The panel hides the thumb, then disables the slider.
    SetWindowLongPtrW(host.trackbar(), GWL_STYLE,
                      GetWindowLongPtrW(host.trackbar(), GWL_STYLE) | TBS_NOTHUMB);
    EnableWindow(host.trackbar(), FALSE);
    Surface surface(host.width(), host.height(), RGB(0, 255, 0));
    host.paintInto(surface);
    const RECT thumb = host.thumb();
    const RECT channel = host.channel();
    // The row lies three pixels above the thumb, the same as in the styled test at 96 DPI, and the
    // column is the first position's tick; here it must have the greyed colour.
    EXPECT_EQ(surface.at(channel.left + (thumb.right - thumb.left) / 2, thumb.top - 3),
              RGB(0x5C, 0x52, 0x4B));
    EXPECT_NE(distance(thumbMiddle(surface, thumb), RGB(0xCD, 0xB4, 0x9A)), 0);
}

// The parent is still asked, but an unstyled look must leave the control to draw its own thumb,
// which then does not come near the palette's colour.
TEST(PanelSliders, TheDefaultLookLeavesTheTrackbarItsOwnDrawing) {
    PanelLook plain;
    SliderHost host(plain, 96);
    Surface surface(host.width(), host.height(), RGB(0, 255, 0));
    host.paintInto(surface);
    EXPECT_GT(host.customDraws(), 0);
    EXPECT_GT(distance(thumbMiddle(surface, host.thumb()), RGB(0xCD, 0xB4, 0x9A)), 16);
}

// ----------------------------------------------------------------------------------------------------------
// Icon

TEST(PanelIcon, MainIconLoadsAtTheSizesAsked) {
    for (int size : {16, 20, 24, 32, 48, 256, 40}) {
        SCOPED_TRACE(size);
        unique_hicon icon = loadMainIcon(self(), size);
        ASSERT_TRUE(icon);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        // GetIconInfo creates new bitmaps that the caller has to delete, so both are put into
        // owners at once, before an assertion can leave the loop.
        unique_hbitmap colour(info.hbmColor), mask(info.hbmMask);
        BITMAP bitmap{};
        ASSERT_TRUE(GetObjectW(colour.get(), sizeof(bitmap), &bitmap));
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);

        // The corners are see-through, the middle is the tile.
        Surface surface(size, size, RGB(0, 255, 0));
        ASSERT_TRUE(DrawIconEx(surface.dc(), 0, 0, icon.get(), size, size, 0, nullptr, DI_NORMAL));
        EXPECT_EQ(surface.at(0, 0), RGB(0, 255, 0));
        // The point lies on the vertical middle line just below the top edge: (8, 3) for size 16
        // and (128, 33) for size 256.
        EXPECT_GT(distance(surface.at(size / 2, size / 8 + 1), RGB(0, 255, 0)), 100);
    }
}

// Sizes grow in proportion to the DPI, from 16 and 32 at 96: the large icon at 144 DPI is 32 * 144
// / 96 = 48. A size of zero gives no icon instead of some default size.
TEST(PanelIcon, SizesFollowTheDpiAndAModuleWithoutTheIconGivesNone) {
    EXPECT_EQ(smallIconSize(96), 16);
    EXPECT_EQ(largeIconSize(96), 32);
    EXPECT_EQ(smallIconSize(192), 32);
    EXPECT_EQ(largeIconSize(144), 48);
    DataModule module("panel_style_missing.exe");
    EXPECT_FALSE(loadMainIcon(module.get(), 16));
    EXPECT_FALSE(loadMainIcon(self(), 0));
}

// ----------------------------------------------------------------------------------------------------------
// A sheet for a person to look at: the settings window's pictures and sliders laid out as on the panel.

bool savePng(HBITMAP bitmap, int width, int height, const std::wstring& path) {
    // Writes the bitmap as a PNG through WIC. The steps are chained with &&, so the first failure
    // skips the rest, leaves the later pointers null and makes the result false.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool saved = false;
    IWICImagingFactory* factory = nullptr;
    IWICBitmap* source = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Not const, because SetPixelFormat may replace it with the nearest format the encoder
    // supports. The surface's fourth byte carries no alpha, so the picture is written as 24-bit
    // colour.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &source)) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
        SUCCEEDED(frame->SetPixelFormat(&format)) && SUCCEEDED(frame->WriteSource(source, nullptr)) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()))
        saved = true;
    // Released from the last made to the first, so each object goes before the ones it was made
    // from, and all before CoUninitialize closes COM for this thread.
    for (IUnknown* p : std::initializer_list<IUnknown*>{frame, encoder, stream, source, factory})
        if (p) p->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return saved;
}

// Paints the whole window in 96 DPI design coordinates, which s scales. Order matters because
// later drawing covers earlier: the face first, then the frame, the title bar, the title and close
// button on it, the labels, and the sliders last.
void drawSheet(const Surface& surface, const PanelLook& look, unsigned dpi, bool switchedOn) {
    auto s = [dpi](int v) { return scaleToDpi(v, dpi); };
    RECT all{0, 0, s(395), s(313)};
    FillRect(surface.dc(), &all, look.windowBrush());
    look.drawFrame(surface.dc(), all, dpi);
    auto put = [&](PanelPicture picture, int x, int y) {
        loadPicture(self(), picture, dpi).draw(surface.dc(), s(x), s(y));
    };
    put(PanelPicture::TitleBar, 3, 3);
    put(PanelPicture::Title, 7, 4);
    put(PanelPicture::Close, 362, 5);
    put(PanelPicture::HelpEnabled, 165, 42);
    // The two switch pictures have slightly different places, one pixel apart in each direction,
    // so each state brings its own coordinates.
    if (switchedOn)
        put(PanelPicture::SwitchOn, 244, 37);
    else
        put(PanelPicture::SwitchOff, 243, 38);
    // Switching off greys the three lower help buttons, while the one beside the main switch,
    // drawn above, stays enabled.
    const PanelPicture help = switchedOn ? PanelPicture::HelpEnabled : PanelPicture::HelpDisabled;
    put(help, 165, 94);
    put(help, 165, 144);
    put(help, 165, 195);
    put(switchedOn ? PanelPicture::ResetReleased : PanelPicture::ResetDisabled, 198, 256);

    // The panel's font, or a Japanese font of the machine where Wine stands nothing in for it.
    const wchar_t* face = L"Yu Gothic";
    {
        // CreateFontW succeeds even for a face that is not installed, and GDI then picks another.
        // Selecting the font and asking for its face name shows which one is really in use.
        HFONT probe = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(surface.dc(), probe);
        wchar_t got[LF_FACESIZE] = {};
        GetTextFaceW(surface.dc(), LF_FACESIZE, got);
        // The probe has to leave the DC before it is deleted.
        SelectObject(surface.dc(), old);
        DeleteObject(probe);
        if (lstrcmpW(got, face) != 0) face = L"IPAPGothic";
    }
    HFONT font =
        CreateFontW(-s(13), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, face);
    HFONT large =
        CreateFontW(-s(16), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, face);
    HGDIOBJ previousFont = SelectObject(surface.dc(), large);
    // Draws in whichever font is selected at the time: the large one for the first three labels,
    // the smaller one after the next SelectObject. colourLabel sets the colour anew for each
    // label.
    auto label = [&](const wchar_t* text, int x, int y, bool enabled) {
        look.colourLabel(surface.dc(), enabled);
        TextOutW(surface.dc(), s(x), s(y), text, lstrlenW(text));
    };
    label(L"高速スクロール機能", 8, 42, true);
    label(L"無効", 200, 42, true);
    label(L"有効", 286, 42, true);
    SelectObject(surface.dc(), font);
    const bool on = switchedOn;
    label(L"高速スクロール始動感度", 15, 96, on);
    label(L"(ホイール)", 15, 113, on);
    label(L"スクロール速度", 15, 146, on);
    label(L"高速スクロール停止感度", 15, 197, on);
    label(L"(カーソル)", 15, 215, on);
    for (int y : {96, 197}) {
        label(L"低", 200, y, on);
        label(L"高", 357, y, on);
    }
    label(L"遅", 200, 146, on);
    label(L"速", 357, 146, on);
    label(L"設定を初期値に戻す", 229, 268, on);
    // Both fonts must be out of the DC before they are deleted; the large one already left it when
    // the smaller one was selected.
    SelectObject(surface.dc(), previousFont);
    DeleteObject(font);
    DeleteObject(large);

    const int positions[] = {0, 3, 4};
    const int tops[] = {106, 156, 207};
    for (int i = 0; i < 3; ++i) {
        // Each slider gets a host of its own, destroyed at the end of the round; its pixels stay
        // on the sheet. The position set next replaces the 3 from the constructor.
        SliderHost slider(look, dpi);
        SendMessageW(slider.trackbar(), TBM_SETPOS, TRUE, positions[i]);
        if (!switchedOn) {
            // The same steps as on the panel when it is switched off: hide the thumb, then disable
            // the control.
            SetWindowLongPtrW(slider.trackbar(), GWL_STYLE,
                              GetWindowLongPtrW(slider.trackbar(), GWL_STYLE) | TBS_NOTHUMB);
            EnableWindow(slider.trackbar(), FALSE);
        }
        slider.paintInto(surface, s(195), s(tops[i]));
    }
}

// Writes four sheets, on and off at 96 and 144 DPI. The automatic check is coarse, since the
// images are meant to be judged by eye.
TEST(PanelArtSheet, TheSettingsWindowsPicturesAndSlidersAsAPersonSeesThem) {
    PanelLook look = styledLook();
    ASSERT_TRUE(look.styled());
    for (unsigned dpi : {96u, 144u}) {
        for (bool on : {true, false}) {
            const int width = scaleToDpi(395, dpi), height = scaleToDpi(313, dpi);
            Surface surface(width, height, RGB(0, 0, 0));
            drawSheet(surface, look, dpi, on);
            // Pictures and text were drawn: many colours, not one flat face.
            std::vector<COLORREF> seen;
            // Samples every third pixel in both directions and stops collecting at 200 colours,
            // which keeps the linear search short; 50 different ones are enough to pass.
            for (int y = 0; y < height; y += 3)
                for (int x = 0; x < width; x += 3)
                    if (seen.size() < 200 &&
                        std::find(seen.begin(), seen.end(), surface.at(x, y)) == seen.end())
                        seen.push_back(surface.at(x, y));
            EXPECT_GE(seen.size(), 50u);
            // The folder comes from a macro set by the build. A file name ends up as, for example,
            // panel-art-96-on.png.
            std::wstring path = std::wstring(KIV_ART_SHEET_DIR) + L"/panel-art-" + std::to_wstring(dpi) +
                                (on ? L"-on" : L"-off") + L".png";
            // The macro's path may use forward slashes, as the separator added above does; all are
            // turned into backslashes for Windows.
            for (wchar_t& c : path)
                if (c == L'/') c = L'\\';
            EXPECT_TRUE(savePng(surface.bitmap(), width, height, path));
        }
    }
}

}  // namespace
}  // namespace kiv::panel::win32
