// KivExclude's options window and its "Mice" page as a test reaches them: the options window of a process,
// its page of mice opened from the keyboard as a user does, the check box of each mouse listed there, and the
// list it writes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win/registry.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace kiv::exclude::testing {

// The page gives its mice's check boxes the control ids from this one up.
inline constexpr int kFirstMouseBox = 1300;

inline HWND visibleWindowOf(DWORD pid, const wchar_t* className) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

struct MouseBox {
    HWND window;
    std::wstring text;
};

inline BOOL CALLBACK collectMouseBox(HWND child, LPARAM param) {
    if (GetDlgCtrlID(child) < kFirstMouseBox || !IsWindowVisible(child)) return TRUE;
    wchar_t text[256]{};
    GetWindowTextW(child, text, 256);
    reinterpret_cast<std::vector<MouseBox>*>(param)->push_back({child, text});
    return TRUE;
}

// The mice the page shows, in its order; none while another page is shown.
inline std::vector<MouseBox> mouseBoxes(HWND window) {
    std::vector<MouseBox> boxes;
    EnumChildWindows(window, &collectMouseBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

// Brings the options window to the front and turns to its "Mice" page by the keyboard (the window opens with
// the focus on its tabs, the third of which is "Mice"); the boxes shown there, none when the page did not
// come up.
inline std::vector<MouseBox> openMicePage(HWND window) {
    std::vector<MouseBox> boxes;
    if (!kiv::win::testing::focusForXInput(window) ||
        !kiv::win::testing::xdotool("key --delay 50 Right Right"))
        return boxes;
    kiv::win::testing::waitUntil([&] { return !(boxes = mouseBoxes(window)).empty(); });
    return boxes;
}

// Where a click turns a mouse's box on or off: on the box itself, at the left of its label.
inline POINT checkPointOf(const MouseBox& box) {
    RECT rect{};
    GetWindowRect(box.window, &rect);
    return {rect.left + 6, (rect.top + rect.bottom) / 2};
}

// The "Mice" value's raw data, as UTF-16 units; nothing when it is absent.
inline std::optional<std::wstring> miceValue() {
    const auto key =
        kiv::win::registry::openKey(HKEY_CURRENT_USER, L"Software\\ORVAPC\\Glidekit", KEY_QUERY_VALUE);
    if (!key) return std::nullopt;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), L"Mice", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key.get(), L"Mice", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

}  // namespace kiv::exclude::testing
