// Errors that a handler caught: they are shown in the standard error box once the handler has returned to
// the message loop, so that no exception ever crosses a window procedure and no box opens inside a handler.
#pragma once

#include <windows.h>

#include <deque>
#include <exception>
#include <string>

namespace kiv::panel::win32 {

inline constexpr wchar_t kProgramTitle[] = L"KivPanel";

class ErrorQueue {
  public:
    void report(std::wstring text) noexcept;
    // Runs f; an exception it throws is queued for the box.
    template <typename F>
    void guarded(F&& f) noexcept {
        try {
            f();
        } catch (const std::exception& error) {
            report(textOf(error));
        } catch (...) {
            report(L"Unknown error");
        }
    }
    // Shows every queued error, one box after the other, from the message loop.
    void showPending() noexcept;

    static std::wstring textOf(const std::exception& error);

  private:
    std::deque<std::wstring> pending_;
    bool showing_ = false;
};

}  // namespace kiv::panel::win32
