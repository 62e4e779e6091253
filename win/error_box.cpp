#include "error_box.h"

#include <string>

namespace kiv::win {

void showErrorBox(HWND owner, std::wstring_view title, std::wstring_view text) noexcept {
    try {
        const std::wstring caption(title);
        const std::wstring body(text);
        MessageBoxW(owner, body.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        // Out of memory for the copies: the box cannot be shown, and the program goes on.
    }
}

}  // namespace kiv::win
