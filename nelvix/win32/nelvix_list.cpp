// nelvix-list: lists the HID interfaces that the library sees and marks those that match the panel's mouse.
// A user whose tray icon never appears runs it to see whether the system reports the mouse at all.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "hid_enumeration.h"
#include "nelvix/device_listing.h"

using namespace kiv::nelvix;

namespace {

// A console gets the text as it is; a file or a pipe gets UTF-8 with the system's line ends.
bool writeText(DWORD stream, std::wstring_view text) {
    const HANDLE out = GetStdHandle(stream);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        while (!text.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 4096));
            if (!WriteConsoleW(out, text.data(), chunk, &written, nullptr) || written == 0) return false;
            text.remove_prefix(written);
        }
        return true;
    }
    std::wstring lines;
    for (wchar_t c : text) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    std::string bytes;
    if (!lines.empty()) {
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

int report(DWORD stream, std::wstring_view text, int status) {
    if (writeText(stream, text)) return status;
    writeText(STD_ERROR_HANDLE, writeFailedMessage(GetLastError()));
    return kExitCannotWrite;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    switch (parseListArguments(arguments)) {
        case ListCommand::Help:
            return report(STD_OUTPUT_HANDLE, kListUsage, 0);
        case ListCommand::BadArguments:
            return report(STD_ERROR_HANDLE, badArgumentsMessage(arguments), kExitBadArguments);
        case ListCommand::List:
            break;
    }
    DWORD error = 0;
    const auto found = win32::enumerateHidInterfaces(&error);
    if (!found) return report(STD_ERROR_HANDLE, cannotListMessage(error), kExitCannotList);
    return report(STD_OUTPUT_HANDLE, formatListing(*found, kPanelMouseFilter),
                  listingExitStatus(*found, kPanelMouseFilter));
}
