// KivExclude's options window and its "Mice" page as a test reaches them: the options window of a process,
// a control of it by its number, its page of mice opened from the keyboard as a user does, where a click
// turns a mouse's box on or off, and the list the page writes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "win/registry.h"
#include "win/testing/list_view.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace kiv::exclude::testing {

inline constexpr int kMiceList = 1204;  // the page's list of mice
inline constexpr int kMiceNote = 1203;  // the note shown while no attached mouse is on

inline HWND visibleWindowOf(DWORD pid, const wchar_t* className) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// EnumChildWindows' search for a control by its number, at any depth.
struct ControlSearch {
    int id;
    HWND found;
};
inline BOOL CALLBACK findControl(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}
inline HWND controlOf(HWND window, int id) {
    ControlSearch search{id, nullptr};
    EnumChildWindows(window, &findControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Brings the options window to the front and turns to its "Mice" page by the keyboard (the window opens with
// the focus on its tabs, the third of which is "Mice"); the page's list once it shows, nothing when it does
// not.
inline HWND openMicePage(HWND window) {
    HWND list = nullptr;
    if (!kiv::win::testing::focusForXInput(window) ||
        !kiv::win::testing::xdotool("key --delay 50 Right Right") || !kiv::win::testing::waitUntil([&] {
            return IsWindowVisible(list = controlOf(window, kMiceList)) != FALSE;
        }))
        return nullptr;
    return list;
}

// Where a click turns a row's box on or off: left of the row's text, in screen coordinates; (-1, -1) when
// the list cannot say.
inline POINT boxOf(const kiv::win::testing::OtherListView& mice, int item) {
    const auto row = mice.rowOnScreen(item), label = mice.rowOnScreen(item, LVIR_LABEL);
    return row && label ? POINT{(row->left + label->left) / 2, (row->top + row->bottom) / 2} : POINT{-1, -1};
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
