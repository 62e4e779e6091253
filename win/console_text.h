// Text for the console diagnostics: to a console as UTF-16 (WriteConsoleW, whatever its code page), to a
// file or a pipe as UTF-8 with the system's line ends; and the user's UI language, which they speak.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/ui_language.h"

namespace kiv::win {

// Writes text to the standard stream (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE). False, with the system's
// error set, when it cannot be written in full.
bool writeText(DWORD stream, std::wstring_view text);

// The same for UTF-8 text.
bool writeUtf8Text(DWORD stream, std::string_view text);

// UTF-8 as UTF-16 (an invalid sequence as U+FFFD).
std::wstring widened(std::string_view utf8);

// The user's UI language (GetUserDefaultUILanguage), as the diagnostics speak it.
UiLanguage userUiLanguage();

}  // namespace kiv::win
