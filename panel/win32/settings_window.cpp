/*
 * Runs the settings window and connects the panel's parts to Windows. create adds the drawn
 * controls and makes the window; WM_CREATE then brings the sliders, the tray icon, the timer and
 * the device registration. onMessage passes each message to a handler, which asks form_, events_,
 * trayClick_ or titleDrag_ what to do, and these act back through the view methods here. The
 * window starts hidden, is shown from the tray icon, and decodes its pictures only then. Handlers
 * are noexcept, so calls that may throw run inside errors_.guarded or a try block.
 */
#include "panel/win32/settings_window.h"

#include <commctrl.h>
#include <windowsx.h>
#include <wtsapi32.h>

#include <algorithm>
#include <string>

#include "nelvix.h"
#include "panel/win32/app_icon.h"
#include "win/mice_list.h"

namespace kiv::panel::win32 {

namespace {

// Windows tells subclasses apart by procedure and id together, so the sliders and the button can
// share this one.
constexpr UINT_PTR kSubclassId = 1;

// Where the thumb's top stands in a slider of the design, at 96 DPI: the trackbar's own place for it.
constexpr int kSliderThumbTop = 10;

// The tray icon's tip, which is also the switch's label.
constexpr wchar_t kTrayTip[] = L"高速スクロール機能";

// The enum value serves both as the id of a drawn control and as the child window id of a slider
// or button; controlOf turns it back.
int idOf(Control control) noexcept {
    return static_cast<int>(control);
}

Control controlOf(int id) noexcept {
    return static_cast<Control>(id);
}

// The pictures of the settings window itself; the pop-ups' two are theirs.
bool isWindowPicture(PanelPicture picture) noexcept {
    return picture != PanelPicture::PopupBackground && picture != PanelPicture::PopupClose;
}

PanelPicture pictureFor(Artwork artwork) noexcept {
    switch (artwork) {
        case Artwork::helpDisabled:
            return PanelPicture::HelpDisabled;
        case Artwork::resetReleased:
            return PanelPicture::ResetReleased;
        case Artwork::resetPressed:
            return PanelPicture::ResetPressed;
        case Artwork::helpEnabled:
            break;
    }
    return PanelPicture::HelpEnabled;
}

// The picture each image shows at creation.
std::optional<PanelPicture> designPicture(Control control) noexcept {
    switch (control) {
        case Control::ImTitleBar:
            return PanelPicture::TitleBar;
        case Control::ImTitle:
            return PanelPicture::Title;
        case Control::Imclose:
            return PanelPicture::Close;
        case Control::imOFF:
            return PanelPicture::SwitchOff;
        case Control::imON:
            return PanelPicture::SwitchOn;
        case Control::Image1:
        case Control::Image2:
        case Control::Image3:
        case Control::Image4:
            return PanelPicture::HelpEnabled;
        case Control::Imdef:
            return PanelPicture::ResetReleased;
        default:
            return std::nullopt;
    }
}

bool isTitle(Control control) noexcept {
    return control == Control::ImTitleBar || control == Control::ImTitle;
}

// The label counts as part of the reset button, so a press on the text acts like one on the
// picture around it.
bool isReset(Control control) noexcept {
    return control == Control::Imdef || control == Control::LabDefault;
}

}  // namespace

SettingsWindow::SettingsWindow(const PanelLook& look, ErrorQueue& errors) noexcept
    : FormWindow(look), errors_(errors) {}

SettingsWindow::~SettingsWindow() {
    // The tray icon goes with the program.
    tray_.reset();
}

bool SettingsWindow::registerClass(HINSTANCE instance) noexcept {
    return FormWindow::registerClass(instance, kSettingsClass.data());
}

// The drawn controls are added before the window is made, because WM_CREATE arrives inside createW
// and its applyDpi call already works on them. False means that the window, or a child made in
// onCreate, could not be created.
bool SettingsWindow::create() {
    for (const ControlLayout& layout : settingsLayout()) {
        GraphicControl c;
        c.id = idOf(layout.control);
        c.design = layout.bounds;
        switch (layout.kind) {
            case ControlKind::frame:
                c.kind = GraphicControl::Kind::frame;
                c.takesMouse = false;
                break;
            case ControlKind::image:
                c.kind = GraphicControl::Kind::image;
                c.stretch = layout.control == Control::Imdef;
                break;
            case ControlKind::label:
                c.kind = GraphicControl::Kind::label;
                c.text = std::wstring(layout.text);
                c.fontPixels = layout.fontPixels;
                c.align = layout.align;
                break;
            case ControlKind::slider:
            case ControlKind::button:
                // Skips addControl: these are made in onCreate, since a child window needs its
                // parent first.
                continue;  // windows of their own
        }
        // Only one of the two switch pictures may show at a time, and the window starts with imON.
        c.visible = layout.control != Control::imOFF;
        addControl(std::move(c));
    }
    // No window exists yet to ask for its DPI, so the system's gives a first size; onCreate then
    // applies the DPI of the window itself.
    const unsigned systemDpi = GetDpiForSystem();
    return createW(WS_EX_TOPMOST | WS_EX_APPWINDOW, kSettingsClass.data(), kSettingsTitle.data(),
                   WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                   scaled(kSettingsClient.width, static_cast<int>(systemDpi)),
                   scaled(kSettingsClient.height, static_cast<int>(systemDpi))) != nullptr;
}

// Returning -1 makes Windows destroy the window and createW fail. The tray icon and the timer are
// made before applyDpi and FormCreate, because onDpiApplied sets the tray's icon and FormCreate
// its tip.
LRESULT SettingsWindow::onCreate() noexcept {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (std::size_t i = 0; i < sliders_.size(); ++i) {
        const Control slider = kSliders[i];
        // Created with no size; placeChildren gives it its place once applyDpi has run.
        HWND bar = CreateWindowExW(
            0, TRACKBAR_CLASSW, L"",
            WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_TOP | TBS_AUTOTICKS | TBS_FIXEDLENGTH, 0, 0, 0, 0, hwnd(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(idOf(slider))), instance, nullptr);
        if (!bar) return -1;
        SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(kSliderMin, kSliderMax));
        // A click on the channel beside the thumb moves it by one step.
        SendMessageW(bar, TBM_SETPAGESIZE, 0, 1);
        SendMessageW(bar, TBM_SETTICFREQ, 1, 0);
        SendMessageW(bar, TBM_SETPOS, TRUE, form_.position(slider));
        // The procedure gets this object as a raw pointer, so the SettingsWindow must stay at its
        // address while the slider exists.
        SetWindowSubclass(bar, &SettingsWindow::sliderProcedure, kSubclassId,
                          reinterpret_cast<DWORD_PTR>(this));
        sliders_[i] = bar;
    }
    btnFocus_ = CreateWindowExW(0, WC_BUTTONW, layoutOf(Control::btnFocus).text.data(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(idOf(Control::btnFocus))),
                                instance, nullptr);
    if (!btnFocus_) return -1;
    SetWindowSubclass(btnFocus_, &SettingsWindow::focusButtonProcedure, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));

    tray_ = std::make_unique<kiv::win::TrayIcon>(hwnd(), kTrayIconId, kTrayMessage);
    timer1_ = std::make_unique<kiv::win::WindowTimer>(hwnd(), kTimer1Id);
    // The window is not visible yet, so this lays out the children and sets the icons but decodes
    // no pictures.
    applyDpi(GetDpiForWindow(hwnd()));

    // Without this registration Windows sends the window no WM_WTSSESSION_CHANGE, and
    // onSessionChange would never run.
    WTSRegisterSessionNotification(hwnd(), NOTIFY_FOR_THIS_SESSION);
    // An exception must not leave a noexcept handler. The message is queued and the window is
    // kept, so the panel starts even when this part fails.
    try {
        FormCreate();
    } catch (const std::exception& error) {
        errors_.report(ErrorQueue::textOf(error));
    }
    return 0;
}

void SettingsWindow::FormCreate() {
    // With a window handle as recipient, suspend and resume arrive as WM_POWERBROADCAST. The
    // returned handle is kept for FormDestroy.
    suspendResume_ = RegisterSuspendResumeNotification(hwnd(), DEVICE_NOTIFY_WINDOW_HANDLE);
    // Asked for before the first read: a change made while it reads is told as well.
    miceNotice_.start(kiv::win::kSettingsKeyPath, hwnd(), kMiceChangedMessage);
    registerDevices();
    tray_->setTip(kTrayTip);
}

// Reads the list of mice, turns it into device filters and hands them to the library. It runs once
// from FormCreate and again after each change notice, so the calls that change nothing return
// early.
void SettingsWindow::registerDevices() {
    const auto listed = kiv::win::readMiceList(HKEY_CURRENT_USER, "Software\\ORVAPC\\Glidekit");
    // A list that cannot be read leaves the registration as it is; the first one has the panel's own mouse.
    if (!listed && registered_) return;
    std::vector<DeviceFilter> filters = panelDeviceFilters(listed.value_or(std::vector<std::string>{}));
    // A change notice can leave the filters equal, for example when another value of the key was
    // written; the library is then not called again.
    if (registered_ && filters == filters_) return;
    std::vector<NelvixDeviceFilter> records;
    for (const DeviceFilter& f : filters) records.push_back({f.vendorId, f.productId, f.usagePage, f.usage});
    // The library copies the records. Registered again for the same window, it tells the window only what
    // changes: the icon stays while a served mouse stays attached.
    NelvixRegisterDevices(hwnd(), records.data(), static_cast<std::uint32_t>(records.size()));
    // Stored last: if building the lists throws, filters_ and registered_ still describe the
    // earlier registration.
    filters_ = std::move(filters);
    registered_ = true;
}

LRESULT SettingsWindow::onMiceChanged() noexcept {
    // Rearmed before the list is read, so that a change made during the read brings another
    // message.
    miceNotice_.rearm();
    try {
        registerDevices();
    } catch (const std::exception&) {
        // Out of memory: the registration stays as it was.
    }
    return 0;
}

// Also runs when onCreate gave up halfway, so the timer and the tray icon may not exist yet.
LRESULT SettingsWindow::FormDestroy() noexcept {
    if (suspendResume_) UnregisterSuspendResumeNotification(suspendResume_);
    suspendResume_ = nullptr;
    if (timer1_) timer1_->stop();
    if (tray_) tray_->hide();
    return 0;
}

void SettingsWindow::decodePictures() {
    const HMODULE module = GetModuleHandleW(nullptr);
    for (PanelPicture picture : kPanelPictures)
        // Replaced in place: the controls keep pointing at the same entries.
        if (isWindowPicture(picture)) pictures_[picture] = loadPicture(module, picture, dpi());
    // Remembers which DPI the pictures were made for. ShowNearCursor compares it with the window's
    // DPI to find out whether a change went by while the window was hidden.
    picturesDpi_ = dpi();
    // The sliders draw the form behind them: they repaint with it.
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Brings everything that depends on the DPI up to date: pictures, child windows, icons and
// pop-ups. It runs first from onCreate, before there are pop-ups, and again whenever a DPI is
// applied.
void SettingsWindow::onDpiApplied() {
    // Looking an entry up creates it empty. The controls below can then take its address now, and
    // decodePictures fills it later without their pointers changing.
    for (PanelPicture picture : kPanelPictures)
        if (isWindowPicture(picture)) pictures_[picture];
    // A hidden window puts the decoding off until ShowNearCursor.
    if (visible()) decodePictures();
    for (const ControlLayout& layout : settingsLayout()) {
        const auto picture = designPicture(layout.control);
        // Only a control without a picture gets its first one. After a later DPI change a greyed
        // help icon or a pressed reset button keeps the look it has.
        if (picture && !control(idOf(layout.control)).picture)
            setControlPicture(idOf(layout.control), &pictures_[*picture]);
    }
    // The reset button greys with its group: its arrow and glass take the greyed look.
    setControlDisabledPicture(idOf(Control::Imdef), &pictures_[PanelPicture::ResetDisabled]);
    placeChildren();

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    trayIcon_ = loadMainIcon(instance, smallIconSize(dpi()));
    smallIcon_ = loadMainIcon(instance, smallIconSize(dpi()));
    largeIcon_ = loadMainIcon(instance, largeIconSize(dpi()));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon_.get()));
    // When the panel's own icon cannot be loaded, a standard system icon takes its place, so the
    // tray entry is not blank.
    if (tray_) tray_->setIcon(trayIcon_ ? trayIcon_.get() : LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));

    // An entry is null when its pop-up could not be created.
    for (HelpPopup* popup : popups_)
        if (popup) popup->setDpi(dpi());
}

void SettingsWindow::placeChildren() {
    for (Control slider : kSliders) {
        HWND bar = sliderWindow(slider);
        if (!bar) continue;
        const Rect at = scaled(layoutOf(slider).bounds, static_cast<int>(dpi()));
        // Comes before the thumb is measured below: the thumb's rectangle depends on the slider's
        // current size.
        MoveWindow(bar, at.left, at.top, at.width, at.height, TRUE);
        SendMessageW(bar, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(scale(16)), 0);
        // The control puts its thumb a fixed number of pixels below its top, whatever the DPI: moved down by
        // what the design's distance gained, the thumb and the ticks above it stand where the design puts
        // them and stay clear of the end labels above the slider.
        RECT thumb{};
        SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        // Suppose the control puts the thumb at 10 at 192 DPI: the design wants 10 * 2 = 20, so
        // lower is 10. The slider moves down by 10 and loses 10 in height, which leaves its bottom
        // edge in place. The clamp rules out moving up and keeps at least half the height.
        const int lower = std::clamp(scale(kSliderThumbTop) - static_cast<int>(thumb.top), 0, at.height / 2);
        if (lower > 0) MoveWindow(bar, at.left, at.top + lower, at.width, at.height - lower, TRUE);
    }
    if (btnFocus_) {
        const Rect at = scaled(layoutOf(Control::btnFocus).bounds, static_cast<int>(dpi()));
        // No repaint is asked for, as the button lies outside the visible area.
        MoveWindow(btnFocus_, at.left, at.top, at.width, at.height, FALSE);
    }
}

// Null for a control that is not a slider; setControlEnabled relies on this to tell real child
// windows from drawn controls.
HWND SettingsWindow::sliderWindow(Control slider) const noexcept {
    for (std::size_t i = 0; i < sliders_.size(); ++i)
        if (kSliders[i] == slider) return sliders_[i];
    return nullptr;
}

std::optional<Control> SettingsWindow::sliderOf(HWND window) const noexcept {
    for (std::size_t i = 0; i < sliders_.size(); ++i)
        if (sliders_[i] == window) return kSliders[i];
    return std::nullopt;
}

// Uses find, not the subscript, so a const lookup adds no entry. The result points into pictures_
// and shows new pixels after decodePictures without being fetched again.
const Picture* SettingsWindow::pictureOf(Artwork artwork) const noexcept {
    const auto found = pictures_.find(pictureFor(artwork));
    return found == pictures_.end() ? nullptr : &found->second;
}

// SettingsView

void SettingsWindow::setControlVisible(Control control, bool visible) {
    FormWindow::setControlVisible(idOf(control), visible);
}

void SettingsWindow::setControlEnabled(Control control, bool enabled) {
    // A slider is a window and is enabled through Windows; other controls are drawn by the form,
    // which keeps their state itself.
    if (HWND slider = sliderWindow(control)) {
        EnableWindow(slider, enabled);
        return;
    }
    FormWindow::setControlEnabled(idOf(control), enabled);
}

void SettingsWindow::setThumbVisible(Control slider, bool visible) {
    HWND bar = sliderWindow(slider);
    if (!bar) return;
    const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    // Clears or sets the one style bit that hides the thumb and leaves the others as they are.
    const LONG_PTR wanted = visible ? style & ~static_cast<LONG_PTR>(TBS_NOTHUMB) : style | TBS_NOTHUMB;
    // Nothing to change means no repaint, which avoids flicker when the same state is set
    // repeatedly.
    if (wanted == style) return;
    SetWindowLongPtrW(bar, GWL_STYLE, wanted);
    InvalidateRect(bar, nullptr, TRUE);
}

void SettingsWindow::setPicture(Control image, Artwork picture) {
    setControlPicture(idOf(image), pictureOf(picture));
    // The picture change alone would wait for the next WM_PAINT, which comes only after other
    // queued messages; UpdateWindow paints at once.
    if (image == Control::Imdef) UpdateWindow(hwnd());  // the pressed look shows while the button is held
}

void SettingsWindow::setSliderPosition(Control slider, int position) {
    // A trackbar sends no WM_HSCROLL for TBM_SETPOS, so setting a position from code does not come
    // back through onSliderScroll as a user's move.
    if (HWND bar = sliderWindow(slider)) SendMessageW(bar, TBM_SETPOS, TRUE, position);
}

// PopupView

bool SettingsWindow::popupVisible(Popup popup) {
    // The entries are in the order of the Popup values, as attachPopups received them. A null
    // entry counts as not visible, and showing or hiding it does nothing.
    HelpPopup* p = popups_[static_cast<std::size_t>(popup)];
    return p && p->visible();
}

void SettingsWindow::showPopup(Popup popup, Point topLeft) {
    if (HelpPopup* p = popups_[static_cast<std::size_t>(popup)]) p->showAt(topLeft);
}

void SettingsWindow::hidePopup(Popup popup) {
    if (HelpPopup* p = popups_[static_cast<std::size_t>(popup)]) p->hide();
}

void SettingsWindow::hidePopups(const std::vector<Popup>& which) {
    for (Popup popup : which)
        if (popupVisible(popup)) hidePopup(popup);
}

// DeviceEventPlatform

void SettingsWindow::restartReadyTimer(std::chrono::milliseconds delay) {
    timer1_->restart(delay);
}

void SettingsWindow::stopReadyTimer() {
    timer1_->stop();
}

void SettingsWindow::setTrayIconVisible(bool visible) {
    if (visible)
        tray_->show();
    else
        tray_->hide();
}

void SettingsWindow::hideSettingsWindow() {
    ShowWindow(hwnd(), SW_HIDE);
}

void SettingsWindow::debugOutput(std::wstring_view text) {
    // A string_view need not end in a zero, which OutputDebugStringW requires, hence the copy.
    OutputDebugStringW(std::wstring(text).c_str());
}

// Showing, placing and closing

void SettingsWindow::FormShow() {
    // The settings are read again each time the window goes from hidden to visible, so changes
    // made elsewhere meanwhile are picked up.
    form_.LoadSettings();
}

void SettingsWindow::ShowNearCursor(Point cursor, Size window, Size screen) {
    // Taken before anything below shows the window; afterwards it would always be true and
    // FormShow would never run.
    const bool wasVisible = visible();
    // Done before the window appears, so the first paint has its pictures. This covers both the
    // first showing and a DPI change while hidden.
    if (picturesDpi_ != dpi()) decodePictures();
    // A position is returned only when the window should move. Without one it keeps its place, for
    // instance where the user dragged it, and is only put on top again.
    if (const auto at = nearCursorPosition(titleDrag_.userPlaced(), cursor, window, screen))
        SetWindowPos(hwnd(), HWND_TOPMOST, at->x, at->y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    else
        SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
    // Not repeated for a window already open, where reloading would replace what the user sees. An
    // exception from it travels up to the guarded call in onTray.
    if (!wasVisible) FormShow();
}

void SettingsWindow::showFromTray(std::optional<Point> anchor) {
    POINT cursor{};
    if (anchor)
        cursor = {anchor->x, anchor->y};
    else
        GetCursorPos(&cursor);
    SetForegroundWindow(hwnd());
    RECT frame{};
    // Works for a hidden window too, as its size was already set at creation.
    GetWindowRect(hwnd(), &frame);
    const Size screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ShowNearCursor({cursor.x, cursor.y}, {frame.right - frame.left, frame.bottom - frame.top}, screen);
}

void SettingsWindow::ImcloseClick() {
    ShowWindow(hwnd(), SW_HIDE);
    // Hiding an owner window does not hide the windows it owns, so the pop-ups are hidden one by
    // one.
    for (Popup popup : kPopups) hidePopup(popup);
}

LRESULT SettingsWindow::FormCloseQuery() noexcept {
    // The panel has no command that ends it: a close request only hides the window.
    ShowWindow(hwnd(), SW_HIDE);
    return 0;
}

// Collects the positions that ShowHelpPopup needs to place the text, then lets it act through this
// object's PopupView methods. A control without a help row, or a pop-up that could not be created,
// ends it early.
void SettingsWindow::showHelpFor(Control icon) {
    const HelpIcon* row = helpIconOf(icon);
    HelpPopup* popup = row ? popups_[static_cast<std::size_t>(row->popup)] : nullptr;
    if (!popup) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT frame{};
    GetWindowRect(hwnd(), &frame);
    // Must come before width() is read below, or the placement would use the pop-up's width at an
    // older DPI.
    popup->setDpi(dpi());
    // These bounds count from the window's own corner, while frame.top is a screen coordinate. The
    // window has no border, so its client area starts exactly at that corner.
    const Rect anchor = scaled(layoutOf(row->anchor).bounds, static_cast<int>(dpi()));
    // The monitor is passed as left edge and width, not as two edges: one reaching from 1920 to
    // 3840 gives {1920, 1920}.
    const HelpPlacementInput in{{cursor.x, cursor.y},
                                popup->width(),
                                {monitor.rcMonitor.left, monitor.rcMonitor.right - monitor.rcMonitor.left},
                                frame.top,
                                anchor.top,
                                anchor.height,
                                static_cast<int>(dpi())};
    ShowHelpPopup(*this, *row, in);
}

// The controls' mouse events

void SettingsWindow::onControlMouseDown(int id, MouseButton button) {
    const Control c = controlOf(id);
    if (isTitle(c)) {
        if (titleDrag_.ImTitleBarMouseDown(anyPopupVisible(*this))) {
            // Lets go of the mouse so that Windows can capture it for its own move loop. HTCAPTION
            // then makes the press count as one on a title bar, which this window lacks, and the
            // loop runs until the button is released.
            ReleaseCapture();
            SendMessageW(hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
        }
    } else if (isReset(c)) {
        errors_.guarded([&] { form_.ImdefMouseDown(button); });
    }
}

void SettingsWindow::onControlMouseMove(int id) {
    if (isTitle(controlOf(id))) titleDrag_.ImTitleBarMouseMove(anyPopupVisible(*this));
}

void SettingsWindow::onControlMouseUp(int id, MouseButton button) {
    const Control c = controlOf(id);
    if (isTitle(c))
        titleDrag_.ImTitleBarMouseUp();
    else if (isReset(c))
        errors_.guarded([&] { form_.ImdefMouseUp(button); });
}

void SettingsWindow::onControlClick(int id) {
    const Control c = controlOf(id);
    // The title and the reset button are missing here because they act on mouse down and up, not
    // on the click.
    switch (c) {
        case Control::imON:
            errors_.guarded([&] { form_.imONClick(); });
            break;
        case Control::imOFF:
            errors_.guarded([&] { form_.imOFFClick(); });
            break;
        case Control::Imclose:
            ImcloseClick();
            break;
        case Control::Image1:
        case Control::Image2:
        case Control::Image3:
        case Control::Image4:
            showHelpFor(c);
            break;
        default:
            break;
    }
}

// Messages

LRESULT SettingsWindow::onTray(WPARAM wp, LPARAM lp) noexcept {
    TrayEvent event = TrayEvent::other;
    // The low word of lp carries the event and wp the icon's position; events not listed stay
    // TrayEvent::other and still reach trayClick_.
    switch (LOWORD(lp)) {
        case WM_LBUTTONDOWN:
            event = TrayEvent::leftDown;
            break;
        case WM_RBUTTONDOWN:
            event = TrayEvent::rightDown;
            break;
        case WM_MBUTTONDOWN:
            event = TrayEvent::middleDown;
            break;
        case WM_LBUTTONUP:
            event = TrayEvent::leftUp;
            break;
        case WM_RBUTTONUP:
            event = TrayEvent::rightUp;
            break;
        case WM_MBUTTONUP:
            event = TrayEvent::middleUp;
            break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            event = TrayEvent::doubleClick;
            break;
        case NIN_SELECT:
            event = TrayEvent::select;
            break;
        case NIN_KEYSELECT:
            event = TrayEvent::keySelect;
            break;
        case WM_CONTEXTMENU:
            event = TrayEvent::contextMenu;
            break;
        default:
            break;
    }
    // The icon's anchor, in screen coordinates.
    const Point anchor{GET_X_LPARAM(wp), GET_Y_LPARAM(wp)};
    // One click on the icon arrives as several events, such as down, up and select; trayClick_
    // sees them all and decides which of them opens the window.
    switch (trayClick_.onShellEvent(event, anchor)) {
        case TrayShow::atCursor:
            errors_.guarded([&] { showFromTray(std::nullopt); });
            break;
        case TrayShow::atAnchor:
            errors_.guarded([&] { showFromTray(anchor); });
            break;
        case TrayShow::none:
            break;
    }
    return 0;
}

LRESULT SettingsWindow::onTimer(WPARAM id) noexcept {
    // Timers with other ids are ignored.
    if (id == kTimer1Id) events_.Timer1Timer();
    return 0;
}

LRESULT SettingsWindow::onPowerBroadcast(WPARAM event) noexcept {
    errors_.guarded([&] { events_.WMPowerBroadcast(event); });
    return 0;
}

LRESULT SettingsWindow::onSessionChange(WPARAM code) noexcept {
    events_.AppEvtMessage(kSessionChangeMessage, code);
    return 0;
}

LRESULT SettingsWindow::onSliderScroll(HWND slider) noexcept {
    const auto which = sliderOf(slider);
    // A WM_HSCROLL that comes from none of the sliders is ignored.
    if (!which) return 0;
    // Asked from the control, because WM_HSCROLL carries the position only while the thumb is
    // dragged or dropped, not for clicks on the channel or keys.
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    errors_.guarded([&] { form_.sliderMoved(*which, position); });
    return 0;
}

LRESULT SettingsWindow::onNotify(const NMHDR* header) noexcept {
    // The code is checked first: only for a custom draw notice from a slider does the header begin
    // an NMCUSTOMDRAW, as the cast below assumes.
    if (header->code != static_cast<UINT>(NM_CUSTOMDRAW) || !sliderOf(header->hwndFrom)) return 0;
    const auto& draw = *reinterpret_cast<const NMCUSTOMDRAW*>(header);
    switch (draw.dwDrawStage) {
        case CDDS_PREPAINT:
            // The slider's background is the window behind it: the end labels reach into the slider's
            // rectangle and stay whole. The slider's own erase is skipped (below); it asks about its parts.
            paintBehind(draw.hdr.hwndFrom, draw.hdc);
            // Without CDRF_NOTIFYITEMDRAW the control would not ask again for its channel, thumb
            // and ticks, and look_ could not draw them.
            return look_.onTrackbarCustomDraw(draw, dpi()) | CDRF_NOTIFYITEMDRAW;
        case CDDS_PREERASE:
            return CDRF_SKIPDEFAULT;
        default:
            return look_.onTrackbarCustomDraw(draw, dpi());
    }
}

LRESULT SettingsWindow::onControlColour(HDC dc, HWND control) noexcept {
    if (sliderOf(control)) {
        // A slider that fills its background with its parent's brush gets the window behind it.
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(brushBehind(control));
    }
    return reinterpret_cast<LRESULT>(look_.colourLabel(dc, true));
}

LRESULT SettingsWindow::onActivate(WPARAM wp) noexcept {
    // The focus rests on the button outside the visible area, never on a slider.
    if (LOWORD(wp) != WA_INACTIVE && btnFocus_) SetFocus(btnFocus_);
    return 0;
}

LRESULT SettingsWindow::FormKeyPress(wchar_t key) noexcept {
    // Building the list of pop-ups can throw for lack of memory; the key then does nothing,
    // instead of ending the program from a noexcept function.
    try {
        hidePopups(popupsClosedBy(KeyTarget::settingsForm, key));
    } catch (...) {
    }
    return 0;
}

LRESULT SettingsWindow::FormKeyDown(WPARAM key) noexcept {
    // Esc may come here on key down and key up and also as WM_CHAR. The later ones change nothing,
    // since hidePopups skips pop-ups already hidden.
    if (key == VK_ESCAPE) return FormKeyPress(kEscape);
    return 0;
}

LRESULT CALLBACK SettingsWindow::sliderProcedure(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                                 DWORD_PTR self) noexcept {
    // The trackbar handles the message first, so it has finished taking the focus before the focus
    // is passed to the button.
    const LRESULT result = DefSubclassProc(window, msg, wp, lp);
    // bar1Enter, bar2Enter, bar3Enter: the focus moves on at once; a drag that has started goes on.
    if (msg == WM_SETFOCUS) {
        if (HWND sink = reinterpret_cast<SettingsWindow*>(self)->btnFocus_) SetFocus(sink);
    }
    // WM_NCDESTROY is the last message a window gets, so the subclass is removed here, after the
    // control has handled it.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(window, &SettingsWindow::sliderProcedure, kSubclassId);
    return result;
}

LRESULT CALLBACK SettingsWindow::focusButtonProcedure(HWND window, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                                      DWORD_PTR self) noexcept {
    // btnFocusKeyPress: Esc closes every open help pop-up.
    if (msg == WM_CHAR) {
        try {
            reinterpret_cast<SettingsWindow*>(self)->hidePopups(
                popupsClosedBy(KeyTarget::focusButton, static_cast<wchar_t>(wp)));
        } catch (...) {
        }
        // Esc stops here and does not reach the button; other characters go on to it.
        if (wp == kEscape) return 0;
    }
    // Removed before the message is passed on, as the last step of the window's life.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(window, &SettingsWindow::focusButtonProcedure, kSubclassId);
    return DefSubclassProc(window, msg, wp, lp);
}

LRESULT SettingsWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    // Explorer announces a new taskbar with a message whose number is registered at run time, so
    // it cannot be a case label. The icon has to be added again then, and messages before onCreate
    // find no tray_ yet.
    if (msg == kiv::win::TrayIcon::taskbarCreatedMessage() && tray_) {
        tray_->onTaskbarCreated();
        return 0;
    }
    switch (msg) {
        case WM_CREATE:
            return onCreate();
        case WM_DESTROY:
            return FormDestroy();
        case kDeviceReadyMessage:
            events_.DeviceReady();
            return 0;
        case kDeviceNotReadyMessage:
            events_.DeviceNotReady();
            return 0;
        case 0x0401:
        case 0x0402:
        case 0x0511:
        case 0x0800:
            return 0;  // no sender in this system
        case WM_POWERBROADCAST:
            return onPowerBroadcast(wp);
        case WM_WTSSESSION_CHANGE:
            return onSessionChange(wp);
        case WM_TIMER:
            return onTimer(wp);
        case kTrayMessage:
            return onTray(wp, lp);
        case kMiceChangedMessage:
            return onMiceChanged();
        case WM_HSCROLL:
            return onSliderScroll(reinterpret_cast<HWND>(lp));
        case WM_NOTIFY:
            return onNotify(reinterpret_cast<const NMHDR*>(lp));
        // Trackbars send this message too, which is how a slider asks for its background brush.
        case WM_CTLCOLORSTATIC:
            return onControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        case WM_ACTIVATE:
            return onActivate(wp);
        case WM_CLOSE:
            return FormCloseQuery();
        case WM_QUERYENDSESSION:
            return TRUE;  // the end of the user's session is never refused
        case WM_CHAR:
            return FormKeyPress(static_cast<wchar_t>(wp));
        case WM_KEYDOWN:
        case WM_KEYUP:
            return FormKeyDown(wp);
        default:
            // Whatever the window does not treat itself, including painting and the mouse on drawn
            // controls, goes to the common form code.
            return formMessage(msg, wp, lp);
    }
}

}  // namespace kiv::panel::win32
