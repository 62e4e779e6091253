/*
 * Builds and drives the small help windows. create turns the layout of one Popup value into a
 * background, up to three labels and a close button, then makes the window at the given DPI.
 * Pictures wait until showAt, which takes them from the shared PopupArt before showing the window.
 * The close button, Esc and WM_CLOSE all end in hide, so the window and its controls remain for
 * the next showAt. registerClasses has to succeed before create.
 */
#include "panel/win32/help_popup.h"

#include "panel/window_behaviour.h"

namespace kiv::panel::win32 {

namespace {

enum PopupControl { kBackground, kClose, kLabel1, kLabel2, kLabel3 };

// Indexed by the Popup value in create, so the order must follow that enum: value 0 creates a
// TForm3 window.
constexpr const wchar_t* kPopupClasses[] = {L"TForm3", L"TForm4", L"TForm5", L"TForm6"};

}  // namespace

bool HelpPopup::registerClasses(HINSTANCE instance) noexcept {
    for (const wchar_t* name : kPopupClasses)
        if (!registerClass(instance, name)) return false;
    return true;
}

bool HelpPopup::create(HWND owner, unsigned dpi) {
    const PopupLayout& layout = layoutOf(popup_);
    GraphicControl background;
    background.id = kBackground;
    background.design = {layout.background.x, layout.background.y, kPopupBackgroundSize.width,
                         kPopupBackgroundSize.height};
    background.takesMouse = false;  // the background takes no clicks
    addControl(std::move(background));
    for (int line = 0; line < 3; ++line) {
        // An empty line gets no control, but ids stay tied to the line: if only the second is
        // empty, the ids used are kLabel1 and kLabel3.
        if (layout.texts[line].empty()) continue;
        GraphicControl label;
        label.id = kLabel1 + line;
        label.kind = GraphicControl::Kind::label;
        label.design = {layout.labels[line].x, layout.labels[line].y, 0, kPopupFontPixels + 4};
        label.text = std::wstring(layout.texts[line]);
        label.fontPixels = kPopupFontPixels;
        label.popupText = true;
        addControl(std::move(label));
    }
    GraphicControl close;
    close.id = kClose;
    close.design = {layout.close.x, layout.close.y, kPopupCloseSize.width, kPopupCloseSize.height};
    addControl(std::move(close));
    const std::wstring title(layout.title);
    if (!createW(WS_EX_TOPMOST, kPopupClasses[static_cast<int>(popup_)], title.c_str(), WS_POPUP, 0, 0,
                 scaled(layout.client.width, static_cast<int>(dpi)),
                 scaled(layout.client.height, static_cast<int>(dpi)), owner))
        return false;
    // Needs the window to exist. It is still hidden, so onDpiApplied loads no pictures here.
    applyDpi(dpi);
    return true;
}

Size HelpPopup::designClient() const noexcept {
    return layoutOf(popup_).client;
}

COLORREF HelpPopup::background() const noexcept {
    return look_.popupBackground();
}

void PopupArt::prepare(unsigned dpi) {
    // A picture that failed to load tests false, so the next call tries again even at the same
    // DPI.
    if (dpi == dpi_ && background_ && close_) return;
    const HMODULE module = GetModuleHandleW(nullptr);
    background_ = loadPicture(module, PanelPicture::PopupBackground, dpi);
    close_ = loadPicture(module, PanelPicture::PopupClose, dpi);
    dpi_ = dpi;
}

void HelpPopup::usePictures() {
    art_.prepare(dpi());
    setControlPicture(kBackground, &art_.background());
    setControlPicture(kClose, &art_.close());
}

void HelpPopup::onDpiApplied() {
    // A hidden pop-up draws nothing: it takes its pictures when it is shown.
    if (visible()) usePictures();
}

void HelpPopup::setDpi(unsigned newDpi) {
    if (newDpi != dpi()) applyDpi(newDpi);
}

int HelpPopup::width() const noexcept {
    RECT frame{};
    GetWindowRect(hwnd(), &frame);
    return frame.right - frame.left;
}

void HelpPopup::showAt(Point topLeft) {
    // Must come before ShowWindow: onDpiApplied skips a hidden pop-up, so its controls may have no
    // pictures yet.
    usePictures();
    SetWindowPos(hwnd(), HWND_TOPMOST, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE);
    ShowWindow(hwnd(), SW_SHOW);
}

void HelpPopup::hide() noexcept {
    ShowWindow(hwnd(), SW_HIDE);
}

void HelpPopup::onControlClick(int id) {
    // Image1Click: for these secondary windows closing means hiding.
    if (id == kClose) hide();
}

LRESULT HelpPopup::FormKeyPress(wchar_t key) noexcept {
    if (key == kEscape && visible()) hide();
    return 0;
}

LRESULT HelpPopup::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_CHAR:
            return FormKeyPress(static_cast<wchar_t>(wp));
        case WM_CLOSE:
            hide();
            return 0;
        default:
            return formMessage(msg, wp, lp);
    }
}

}  // namespace kiv::panel::win32
