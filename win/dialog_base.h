// One base for the suite's dialogs: the static dialog procedure finds the instance and forwards to it.
#pragma once

#include <windows.h>

namespace kiv::win {

class DialogBase {
  public:
    DialogBase() = default;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;
    virtual ~DialogBase() = default;

    HWND hwnd() const noexcept { return hwnd_; }

    // Runs the dialog of a template resource (or an in-memory template) modally; returns what EndDialog was
    // given, or -1 when the dialog could not be created.
    INT_PTR runModal(HINSTANCE instance, int templateId, HWND owner = nullptr) noexcept;
    INT_PTR runModal(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner = nullptr) noexcept;

    // Creates the dialog of a template resource without a modal loop: a child page of parent (a template
    // with DS_CONTROL and WS_CHILD), which goes with its parent, or a top-level window of its own when parent
    // is nothing, whose loop the caller runs. The window, or nothing when it could not be created.
    HWND createModeless(HINSTANCE instance, int templateId, HWND parent) noexcept;

  protected:
    // A flat switch of one line per message, each calling a named handler. FALSE leaves the message to the
    // system's dialog handling; a handler that answers returns handled(result).
    virtual INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept = 0;

    // Marks a message as handled and sets the result its sender sees.
    INT_PTR handled(LRESULT result) const noexcept;

  private:
    static INT_PTR CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;

    HWND hwnd_ = nullptr;
};

}  // namespace kiv::win
