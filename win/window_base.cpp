/*
 * Ties a window to a C++ instance through the window's user data. The create functions pass the
 * instance along, WM_NCCREATE stores it, and each later message is looked up there and handed to
 * onMessage until WM_NCDESTROY cuts the link. The charset noted at creation decides which default
 * procedure the window uses.
 */
#include "window_base.h"

namespace kiv::win {

WindowBase::~WindowBase() {
    // The procedure must never reach a destroyed instance: detach first, then let the window go.
    if (hwnd_) {
        // DestroyWindow sends further messages before it returns. The derived part of the object
        // is already gone by now, so with the link cut they go to the default procedure instead of
        // onMessage.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

WindowBase* WindowBase::attach(HWND hwnd, UINT msg, LPARAM lp, Charset charset) noexcept {
    if (msg == WM_NCCREATE) {
        // The ANSI structure differs only in the character type of its strings, so lpCreateParams
        // lies at the same place and one cast serves both.
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
        auto* self = static_cast<WindowBase*>(create->lpCreateParams);
        if (self) {
            self->hwnd_ = hwnd;
            self->charset_ = charset;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        return self;
    }
    // Null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and after the link
    // is cut.
    return reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT WindowBase::dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Charset charset) noexcept {
    WindowBase* self = attach(hwnd, msg, lp, charset);
    if (!self)
        return charset == Charset::Ansi ? DefWindowProcA(hwnd, msg, wp, lp)
                                        : DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = self->onMessage(msg, wp, lp);
    // The last message of a window. The handle is cleared only after onMessage, which may still
    // use it; the instance must therefore outlive that call.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

LRESULT CALLBACK WindowBase::procedureA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    return dispatch(hwnd, msg, wp, lp, Charset::Ansi);
}

LRESULT CALLBACK WindowBase::procedureW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    return dispatch(hwnd, msg, wp, lp, Charset::Wide);
}

LRESULT WindowBase::defaultProcedure(UINT msg, WPARAM wp, LPARAM lp) const noexcept {
    return charset_ == Charset::Ansi ? DefWindowProcA(hwnd_, msg, wp, lp)
                                     : DefWindowProcW(hwnd_, msg, wp, lp);
}

HWND WindowBase::createA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance) noexcept {
    return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                           instance ? instance : GetModuleHandleA(nullptr), this);
}

HWND WindowBase::createW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                         int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance) noexcept {
    return CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu,
                           instance ? instance : GetModuleHandleW(nullptr), this);
}

}  // namespace kiv::win
