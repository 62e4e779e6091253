/*
 * Text goes to a standard stream in the form its target takes: UTF-16 in chunks for a console,
 * UTF-8 bytes for anything else. UTF-8 input is widened first and then follows the same path. Both
 * write loops drop what was accepted and go on with the rest.
 */
#include "console_text.h"

#include <algorithm>

namespace kiv::win {

bool writeText(DWORD stream, std::wstring_view text) {
    const HANDLE out = GetStdHandle(stream);
    // Null means the process has no such stream; that sets no error, so one is set here.
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD mode = 0;
    // Succeeds for console handles only, which tells a console from a file or pipe.
    if (GetConsoleMode(out, &mode)) {
        while (!text.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 4096));
            // A success that wrote nothing counts as failure, or the loop would never end.
            if (!WriteConsoleW(out, text.data(), chunk, &written, nullptr) || written == 0) return false;
            text.remove_prefix(written);
        }
        return true;
    }
    std::wstring lines;
    for (wchar_t c : text) {
        // "a\nb" grows from three units to four.
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    std::string bytes;
    if (!lines.empty()) {
        // The first call only measures; with an explicit length no terminating null is counted.
        const int size = WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()),
                                             nullptr, 0, nullptr, nullptr);
        if (size <= 0) return false;
        bytes.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), bytes.data(), size,
                            nullptr, nullptr);
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!WriteFile(out, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) || written == 0)
            return false;
        rest.remove_prefix(written);
    }
    return true;
}

std::wstring widened(std::string_view utf8) {
    std::wstring text;
    if (utf8.empty()) return text;
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) return text;
    text.resize(static_cast<std::size_t>(size));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

bool writeUtf8Text(DWORD stream, std::string_view text) {
    return writeText(stream, widened(text));
}

UiLanguage userUiLanguage() {
    return uiLanguageOf(GetUserDefaultUILanguage());
}

}  // namespace kiv::win
