/*
 * Each way of opening a dialog passes the instance as the creation parameter, and the shared
 * procedure stores it in the window's DWLP_USER slot. Later messages find it there and go to
 * onMessage. The object must therefore outlive its window.
 */
#include "dialog_base.h"

namespace kiv::win {

INT_PTR DialogBase::runModal(HINSTANCE instance, int templateId, HWND owner) noexcept {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), owner, &DialogBase::procedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR DialogBase::runModal(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner) noexcept {
    return DialogBoxIndirectParamW(instance, dialogTemplate, owner, &DialogBase::procedure,
                                   reinterpret_cast<LPARAM>(this));
}

HWND DialogBase::createModeless(HINSTANCE instance, int templateId, HWND parent) noexcept {
    return CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), parent, &DialogBase::procedure,
                              reinterpret_cast<LPARAM>(this));
}

// The system looks at DWLP_MSGRESULT only when the procedure returns TRUE, so a handler must
// return this value unchanged.
INT_PTR DialogBase::handled(LRESULT result) const noexcept {
    SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK DialogBase::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    // The instance arrives with WM_INITDIALOG; the few messages before it go to the system's handling.
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<DialogBase*>(lp);
        // Set before onMessage runs, so the WM_INITDIALOG handler can already use hwnd().
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    }
    auto* self = reinterpret_cast<DialogBase*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    const INT_PTR result = self->onMessage(msg, wp, lp);
    // The last message of a window: the link is cut only after the handler has seen it, so
    // onMessage must not delete the object.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

}  // namespace kiv::win
