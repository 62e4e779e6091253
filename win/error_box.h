// The standard error box of the suite's programs with a user interface.
#pragma once

#include <windows.h>

#include <string_view>

namespace kiv::win {

// Shows text in a modal box with the error icon and the program's title as caption.
void showErrorBox(HWND owner, std::wstring_view title, std::wstring_view text) noexcept;

}  // namespace kiv::win
