// One page of the options window: a child dialog under its tab, made once when the window opens. The window
// knows its pages only through this class, so a page is added by writing one and listing it in
// OptionsWindow::run.
#pragma once

#include <windows.h>

#include <string_view>

#include "win/dialog_base.h"

namespace kiv::exclude::win32 {

class OptionsPage : public win::DialogBase {
  public:
    // The tab's text, in the user's language.
    virtual std::u16string_view tabTitle() const noexcept = 0;
    // The page's dialog template: DS_CONTROL | WS_CHILD, with WS_EX_CONTROLPARENT so that the Tab key walks
    // into it.
    virtual int templateId() const noexcept = 0;
    // The page comes into view, or its window becomes active again while it is in view: it shows what is
    // stored now, which another program may have changed meanwhile. A page reads nothing before.
    virtual void refresh() noexcept = 0;

    bool create(HINSTANCE instance, HWND window) noexcept {
        return createModeless(instance, templateId(), window) != nullptr;
    }
};

inline const wchar_t* wide(std::u16string_view text) noexcept {
    return reinterpret_cast<const wchar_t*>(text.data());
}

}  // namespace kiv::exclude::win32
