/*
 * Paints a form's own controls and routes the mouse to them, both from the one list controls_.
 * Painting walks the list forwards and hit testing walks it backwards, so the control drawn on top
 * is asked first. A press captures its control, which then gets the moves and releases until the
 * last button is up, the capture is lost or the control is disabled. Changing a control only
 * invalidates its area, and the drawing follows with a later paint message. applyDpi derives the
 * bounds from the design sizes, and both drawing and hit testing rely on them.
 */
#include "panel/win32/form_window.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>

namespace kiv::panel::win32 {

namespace {

// The right and bottom edges lie one past the last pixel: left 10 with width 100 gives right 110.
RECT toRect(const Rect& r) noexcept {
    return {r.left, r.top, r.left + r.width, r.top + r.height};
}

}  // namespace

bool FormWindow::registerClass(HINSTANCE instance, const wchar_t* className) noexcept {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // With this style the second press of a quick pair arrives as a double-click message, which
    // formMessage treats as one more press.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &WindowBase::procedureW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = className;
    return RegisterClassExW(&windowClass) != 0;
}

// The reference holds only until the next addControl, which may move the whole vector. Bounds stay
// as passed in until applyDpi works them out.
GraphicControl& FormWindow::addControl(GraphicControl control) {
    controls_.push_back(std::move(control));
    return controls_.back();
}

// Needs at least one control in the list and an id that was added: an unknown id yields the first
// control.
GraphicControl& FormWindow::control(int id) {
    for (auto& c : controls_)
        if (c.id == id) return c;
    return controls_.front();
}

void FormWindow::invalidate(const GraphicControl& c) noexcept {
    if (!hwnd()) return;
    // Labels are not clipped to their bounds: repaint the row they lie on.
    RECT area = c.bounds;
    if (c.kind == GraphicControl::Kind::label) {
        RECT client{};
        GetClientRect(hwnd(), &client);
        area.left = client.left;
        area.right = client.right;
    }
    // The windows over the control show it too (see paintBehind).
    RedrawWindow(hwnd(), &area, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void FormWindow::setControlVisible(int id, bool visible) {
    GraphicControl& c = control(id);
    if (c.visible == visible) return;
    c.visible = visible;
    invalidate(c);
}

void FormWindow::setControlEnabled(int id, bool enabled) {
    GraphicControl& c = control(id);
    if (c.enabled == enabled) return;
    c.enabled = enabled;
    if (!enabled && captured_ == id) captured_ = -1;
    invalidate(c);
}

// The form keeps the bare pointer, so the picture must outlive its use here. There is no test for
// an unchanged pointer, so setting the same picture again still repaints.
void FormWindow::setControlPicture(int id, const Picture* picture) {
    GraphicControl& c = control(id);
    c.picture = picture;
    invalidate(c);
}

void FormWindow::setControlDisabledPicture(int id, const Picture* picture) {
    GraphicControl& c = control(id);
    c.disabledPicture = picture;
    // An enabled control does not show this picture, so it needs no repaint.
    if (!c.enabled) invalidate(c);
}

void FormWindow::applyDpi(unsigned dpi) {
    dpi_ = dpi == 0 ? 96 : dpi;
    // Starts from the design size each time, not from the current bounds, so rounding does not add
    // up over several DPI changes.
    for (auto& c : controls_) c.bounds = toRect(scaled(c.design, static_cast<int>(dpi_)));
    // Fonts are found by design size alone, so one left from the old DPI would be handed out again
    // at the wrong height.
    fonts_.clear();
    // At this point the bounds are new but the window still has its old size.
    onDpiApplied();
    if (hwnd()) {
        const Size client = designClient();
        // The client size is passed as the window size, which fits only because the form has no
        // border or caption.
        SetWindowPos(hwnd(), nullptr, 0, 0, scale(client.width), scale(client.height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

// Creates each size once per DPI. The handle stays owned by fonts_ and is good until applyDpi
// clears the list.
HFONT FormWindow::fontFor(int designPixels) {
    for (auto& f : fonts_)
        if (f.designPixels == designPixels) return f.font.get();
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell.
    unique_hfont font(CreateFontW(-scale(designPixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, kLabelFont.data()));
    HFONT handle = font.get();
    fonts_.push_back({designPixels, std::move(font)});
    return handle;
}

COLORREF FormWindow::background() const noexcept {
    return look_.windowFace();
}

// Draws in the form's client coordinates; paint and paintBehind shift the origin of dc to suit
// their target.
void FormWindow::paintControl(HDC dc, const GraphicControl& c) {
    switch (c.kind) {
        case GraphicControl::Kind::frame:
            look_.drawFrame(dc, c.bounds, dpi_);
            break;
        case GraphicControl::Kind::image: {
            // A disabled control without a disabled picture keeps showing its ordinary one.
            const Picture* picture = !c.enabled && c.disabledPicture ? c.disabledPicture : c.picture;
            if (!picture || !*picture) break;
            if (c.stretch)
                picture->draw(dc, c.bounds);
            else
                picture->draw(dc, c.bounds.left, c.bounds.top);
            break;
        }
        case GraphicControl::Kind::label: {
            HGDIOBJ old = SelectObject(dc, fontFor(c.fontPixels));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, c.popupText ? look_.popupText() : look_.labelText(c.enabled));
            RECT box = c.bounds;
            // DT_NOPREFIX draws an '&' in the text as it is, instead of underlining the character
            // after it.
            UINT format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_TOP;
            format |= c.align == TextAlign::right ? DT_RIGHT : DT_LEFT;
            DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &box, format);
            // Takes the cached font out of dc again, since applyDpi deletes it later.
            SelectObject(dc, old);
            break;
        }
    }
}

void FormWindow::paint(HDC dc, const RECT& area) {
    // Painted off screen and copied in one piece, so the pictures never flicker over the background.
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    unique_hdc memory(CreateCompatibleDC(dc));
    unique_hbitmap bitmap(CreateCompatibleBitmap(dc, width, height));
    if (!memory || !bitmap) return;
    HGDIOBJ oldBitmap = SelectObject(memory.get(), bitmap.get());
    // The bitmap is only as large as area, so form coordinates are shifted: with area at (30, 40),
    // the form's point (30, 40) lands on the bitmap's (0, 0).
    SetViewportOrgEx(memory.get(), -area.left, -area.top, nullptr);
    unique_hbrush face(CreateSolidBrush(background()));
    FillRect(memory.get(), &area, face.get());
    for (const auto& c : controls_)
        if (c.visible) paintControl(memory.get(), c);
    // BitBlt reads its source position through this origin too, so it has to be back at zero for
    // the copy to start at the bitmap's corner.
    SetViewportOrgEx(memory.get(), 0, 0, nullptr);
    BitBlt(dc, area.left, area.top, width, height, memory.get(), 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, in reverse order of declaration, and a bitmap
    // still selected into a DC cannot be deleted.
    SelectObject(memory.get(), oldBitmap);
}

void FormWindow::paintBehind(HWND child, HDC dc) noexcept {
    RECT area{};
    if (!hwnd() || !GetClientRect(child, &area)) return;
    // Converts the rectangle as two points, its corners, from the child's to the form's
    // coordinates.
    MapWindowPoints(child, hwnd(), reinterpret_cast<POINT*>(&area), 2);
    POINT origin{};
    // For a child at (20, 50) in the form the origin moves by (-20, -50), so what the form has at
    // (20, 50) lands on the child's (0, 0).
    OffsetViewportOrgEx(dc, -area.left, -area.top, &origin);
    // Saved after the shift: RestoreDC undoes the clipping but keeps the shifted origin, which the
    // last line then puts back.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    try {
        unique_hbrush face(CreateSolidBrush(background()));
        FillRect(dc, &area, face.get());
        for (const auto& c : controls_) {
            RECT overlap{};
            if (!c.visible) continue;
            // Labels are not clipped to their bounds: the row they lie on.
            RECT reach = c.bounds;
            if (c.kind == GraphicControl::Kind::label) {
                reach.left = 0;
                reach.right = LONG_MAX;
            }
            // Frames skip the overlap test; the clip region still keeps their drawing inside the
            // child's area.
            if (IntersectRect(&overlap, &reach, &area) || c.kind == GraphicControl::Kind::frame)
                paintControl(dc, c);
        }
    } catch (...) {
        // Out of memory while painting: the child shows the form's face alone.
    }
    RestoreDC(dc, saved);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

// Paints the form's part behind the child into a bitmap of the child's client size and makes a
// pattern brush of it. Each call paints afresh, so the brush follows changes of the controls; when
// a step fails, the plain window brush serves instead.
HBRUSH FormWindow::brushBehind(HWND child) noexcept {
    RECT client{};
    if (!GetClientRect(child, &client) || client.right <= 0 || client.bottom <= 0) return look_.windowBrush();
    try {
        auto entry = std::find_if(childBrushes_.begin(), childBrushes_.end(),
                                  [&](const ChildBrush& b) { return b.child == child; });
        // One entry per child, reused on later calls, so repeated painting does not grow the list.
        if (entry == childBrushes_.end()) {
            childBrushes_.push_back({child, {}, {}});
            entry = childBrushes_.end() - 1;
        }
        HDC screen = GetDC(hwnd());
        unique_hdc memory(CreateCompatibleDC(screen));
        // Made compatible with the screen DC, because a fresh memory DC holds a monochrome bitmap
        // and would give a picture without colours.
        unique_hbitmap picture(CreateCompatibleBitmap(screen, client.right, client.bottom));
        ReleaseDC(hwnd(), screen);
        if (!memory || !picture) return look_.windowBrush();
        HGDIOBJ old = SelectObject(memory.get(), picture.get());
        paintBehind(child, memory.get());
        SelectObject(memory.get(), old);
        unique_hbrush brush(CreatePatternBrush(picture.get()));
        if (!brush) return look_.windowBrush();
        // The old brush is released before the picture it was made from.
        entry->brush = std::move(brush);
        entry->picture = std::move(picture);
        return entry->brush.get();
    } catch (...) {
        return look_.windowBrush();
    }
}

LRESULT FormWindow::onPaint() noexcept {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    try {
        paint(dc, ps.rcPaint);
    } catch (...) {
        // Out of memory while painting: this frame stays as it was.
    }
    // Outside the try block, so BeginPaint gets its matching EndPaint even when painting throws.
    EndPaint(hwnd(), &ps);
    return 0;
}

// The caller supplies the DC, so there is no update region and the whole client area is painted.
LRESULT FormWindow::onPrintClient(HDC dc) noexcept {
    RECT client{};
    GetClientRect(hwnd(), &client);
    try {
        paint(dc, client);
    } catch (...) {
    }
    return 0;
}

int FormWindow::controlAt(POINT at) const noexcept {
    // From the last control added to the first, the reverse of painting. Hidden, disabled or
    // mouse-blind controls are passed over, so one beneath them can take the mouse.
    for (auto c = controls_.rbegin(); c != controls_.rend(); ++c)
        if (c->visible && c->enabled && c->takesMouse && PtInRect(&c->bounds, at)) return c->id;
    return -1;
}

// While a control is captured, a further button goes to it, wherever the cursor is. Presses beside
// the controls are counted too, so that each release has its press to take off.
LRESULT FormWindow::onMouseDown(MouseButton button, LPARAM lp) noexcept {
    // These macros keep the sign: during capture the cursor can be left of or above the window,
    // with negative coordinates.
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const int id = captured_ >= 0 ? captured_ : controlAt(at);
    ++buttonsDown_;
    if (id < 0) return 0;
    if (captured_ < 0) {
        captured_ = id;
        SetCapture(hwnd());
    }
    onControlMouseDown(id, button);
    return 0;
}

LRESULT FormWindow::onMouseMove(LPARAM lp) noexcept {
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const int id = captured_ >= 0 ? captured_ : controlAt(at);
    if (id >= 0) onControlMouseMove(id);
    return 0;
}

LRESULT FormWindow::onMouseUp(MouseButton button, LPARAM lp) noexcept {
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const int pressed = captured_;
    const int id = pressed >= 0 ? pressed : controlAt(at);
    // The count can already be 0, when the press went elsewhere or the capture was lost in
    // between.
    if (buttonsDown_ > 0) --buttonsDown_;
    if (pressed >= 0 && buttonsDown_ == 0) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED during the call; pressed
        // keeps the id for the rest of this method.
        captured_ = -1;
        ReleaseCapture();
    }
    if (id < 0) return 0;
    // With left and right both held, releasing left inside the bounds clicks at once, while the
    // capture stays until right is up too. Without a captured control pressed is -1 and no click
    // follows.
    if (button == MouseButton::left && pressed == id && PtInRect(&control(id).bounds, at)) onControlClick(id);
    onControlMouseUp(id, button);
    return 0;
}

LRESULT FormWindow::onCaptureChanged() noexcept {
    // Someone else took the mouse (the system's move loop): the press is over for the controls.
    captured_ = -1;
    buttonsDown_ = 0;
    return 0;
}

LRESULT FormWindow::onDpiChanged(WPARAM wp, LPARAM lp) noexcept {
    const auto* suggested = reinterpret_cast<const RECT*>(lp);
    try {
        applyDpi(HIWORD(wp));
    } catch (...) {
    }
    // Takes only the position from the system's suggestion; applyDpi has set the size from
    // designClient.
    SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT FormWindow::formMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_PAINT:
            return onPaint();
        case WM_PRINTCLIENT:
            return onPrintClient(reinterpret_cast<HDC>(wp));
        case WM_ERASEBKGND:
            // Reports the background as erased: paint fills it off screen, and a separate erase
            // would flicker.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return onMouseDown(MouseButton::left, lp);
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return onMouseDown(MouseButton::right, lp);
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            return onMouseDown(MouseButton::middle, lp);
        case WM_MOUSEMOVE:
            return onMouseMove(lp);
        case WM_LBUTTONUP:
            return onMouseUp(MouseButton::left, lp);
        case WM_RBUTTONUP:
            return onMouseUp(MouseButton::right, lp);
        case WM_MBUTTONUP:
            return onMouseUp(MouseButton::middle, lp);
        case WM_CAPTURECHANGED:
            return onCaptureChanged();
        case WM_DPICHANGED:
            return onDpiChanged(wp, lp);
        default:
            return defaultProcedure(msg, wp, lp);
    }
}

}  // namespace kiv::panel::win32
