/*
 * Finds another process's dialogs by walking the top-level windows with a callback that gathers
 * matches in a BoxSearch, and reads the text of one.
 */
#include "message_box.h"

#include <string_view>

namespace kiv::win::testing {

namespace {

struct BoxSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK collectBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A longer class name is cut to 15 characters, which still cannot equal the six of "#32770".
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner == search->processId && std::wstring_view(className) == L"#32770" && IsWindowVisible(window))
        search->found.push_back(window);
    // TRUE keeps the enumeration going, so several boxes are all found.
    return TRUE;
}

}  // namespace

std::vector<HWND> messageBoxesOf(DWORD processId) {
    BoxSearch search{processId, {}};
    EnumWindows(&collectBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring messageBoxText(HWND box) {
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return text;
}

}  // namespace kiv::win::testing
