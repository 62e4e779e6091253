/*
 * Gathers the windows on screen with the program file behind each, then runs a modal, owner-drawn
 * list from which one file name is returned. pick takes a single snapshot of the running programs
 * before the dialog opens, and it is not refreshed while the dialog is up. List rows, programs_
 * and icons_ are matched by index alone, so the three have to keep the same order. Confirming a
 * row stores its name and ends the dialog; every other way out leaves the result empty.
 */
#include "program_picker.h"

#include <new>

#include "resource.h"
#include "win/handles.h"

namespace kiv::exclude::win32 {

namespace {

// Both character types are 16 bits wide on Windows. The length is lost here, so where the callee
// expects a terminated string the view must end at a null.
const wchar_t* wide(std::u16string_view text) noexcept {
    return reinterpret_cast<const wchar_t*>(text.data());
}

// The limited query right is enough for the path and is granted for more processes than full query
// access. An empty result means that the process could not be opened or asked.
std::u16string imagePathOf(DWORD processId) {
    const win::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    // 32768 characters is room for the longest extended path. The call takes length as the
    // buffer's capacity and returns the characters written without the null, to which the string
    // is then cut.
    std::u16string path(32768, u'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, reinterpret_cast<wchar_t*>(path.data()), &length))
        return {};
    path.resize(length);
    return path;
}

BOOL CALLBACK collectWindow(HWND window, LPARAM param) noexcept {
    auto& windows = *reinterpret_cast<std::vector<ShownWindow>*>(param);
    // Returning TRUE skips this window and goes on with the next; FALSE would end the enumeration.
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) ||
        (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
        return TRUE;
    try {
        ShownWindow shown;
        GetWindowThreadProcessId(window, reinterpret_cast<DWORD*>(&shown.processId));
        wchar_t title[256] = {};
        const int length = GetWindowTextW(window, title, 256);
        // The title is cut to 255 characters by the buffer; a window without one gives an empty
        // string and is still listed.
        shown.title.assign(reinterpret_cast<const char16_t*>(title),
                           static_cast<std::size_t>(length > 0 ? length : 0));
        // One look-up per process: its windows share the program.
        for (const auto& known : windows)
            if (known.processId == shown.processId) shown.imagePath = known.imagePath;
        // Also reached when an earlier window of the process gave no path, so a failed look-up is
        // tried again.
        if (shown.imagePath.empty()) shown.imagePath = imagePathOf(shown.processId);
        windows.push_back(std::move(shown));
    } catch (const std::bad_alloc&) {
        // No exception may pass through the system's enumeration. It stops here, and the windows
        // gathered so far are kept.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::vector<ShownWindow> shownWindows() {
    std::vector<ShownWindow> windows;
    // EnumWindows returns only after the last callback, so the pointer to the local vector stays
    // valid throughout.
    EnumWindows(&collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::optional<std::u16string> ProgramPicker::pick(HINSTANCE instance, HWND owner) {
    programs_ = runningPrograms(shownWindows(), GetCurrentProcessId());
    // The picker may be run again, and a cancelled run must not return the earlier choice.
    picked_.reset();
    runModal(instance, IDD_PICKER, owner);
    return picked_;
}

INT_PTR ProgramPicker::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_COMMAND:
            return onCommand(wp);
        case WM_DRAWITEM:
            return onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        case WM_DPICHANGED:
            return onDpiChanged();
        default:
            return FALSE;
    }
}

INT_PTR ProgramPicker::onInitDialog() noexcept {
    SetWindowTextW(hwnd(), wide(texts_.pickerTitle));
    SetDlgItemTextW(hwnd(), IDC_INTRO, wide(texts_.pickerIntro));
    SetDlgItemTextW(hwnd(), IDOK, wide(texts_.pickerAdd));
    SetDlgItemTextW(hwnd(), IDCANCEL, wide(texts_.cancel));
    fitRows();
    // The position in the list is later used as the index into programs_, so the rows must not be
    // sorted by the control.
    for (const auto& program : programs_)
        SendMessageW(list(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(program.fileName.c_str()));
    if (programs_.empty()) {
        SetDlgItemTextW(hwnd(), IDC_INTRO, wide(texts_.noPrograms));
        EnableWindow(list(), FALSE);
    }
    return TRUE;
}

INT_PTR ProgramPicker::onCommand(WPARAM wp) noexcept {
    const auto selected = [&] { return SendMessageW(list(), LB_GETCURSEL, 0, 0); };
    switch (LOWORD(wp)) {
        case IDC_LIST:
            if (HIWORD(wp) == LBN_SELCHANGE) EnableWindow(GetDlgItem(hwnd(), IDOK), selected() != LB_ERR);
            // A double click goes on as if the Add button had been pressed; the list's other
            // notifications end here.
            if (HIWORD(wp) != LBN_DBLCLK) return TRUE;
            [[fallthrough]];
        case IDOK: {
            const LRESULT index = selected();
            // Without a selected row the dialog stays open.
            if (index == LB_ERR || static_cast<std::size_t>(index) >= programs_.size()) return TRUE;
            try {
                picked_ = programs_[static_cast<std::size_t>(index)].fileName;
            } catch (const std::bad_alloc&) {
                // The name could not be copied: the dialog stays open and the user can try again
                // or cancel.
                return TRUE;
            }
            EndDialog(hwnd(), IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(hwnd(), IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

HWND ProgramPicker::list() const noexcept {
    return GetDlgItem(hwnd(), IDC_LIST);
}

int ProgramPicker::iconSize() const noexcept {
    const UINT dpi = GetDpiForWindow(hwnd());
    // 16 pixels at 96 DPI, so 24 at 144 DPI. A DPI of 0, the answer for an invalid window, counts
    // as 96.
    return MulDiv(16, static_cast<int>(dpi ? dpi : USER_DEFAULT_SCREEN_DPI), USER_DEFAULT_SCREEN_DPI);
}

void ProgramPicker::loadIcons() noexcept {
    // Destroys the icons of the former size before the new ones are loaded.
    icons_.clear();
    const int size = iconSize();
    try {
        for (const auto& program : programs_) icons_.push_back(programIcon(program.imagePath, size));
    } catch (const std::bad_alloc&) {
        // The rows without an icon are drawn with the name alone.
    }
}

void ProgramPicker::fitRows() noexcept {
    // The list measured its rows for the dialog's font before the dialog could answer: the icons set them.
    loadIcons();
    // The row keeps the proportion of 22 to 16 to its icon: 22 pixels for an icon of 16, 33 for
    // one of 24.
    SendMessageW(list(), LB_SETITEMHEIGHT, 0, MulDiv(iconSize(), 22, 16));
}

INT_PTR ProgramPicker::onDrawItem(const DRAWITEMSTRUCT& item) noexcept {
    if (item.CtlID != IDC_LIST) return FALSE;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An empty list asks for item -1 to be drawn, which gets the background only.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= programs_.size()) return TRUE;
    const RunningProgram& program = programs_[item.itemID];
    const int size = iconSize();
    // With an icon of 16 the gap is 4: the icon starts 4 pixels from the row's left edge, the name
    // at 24, and the title 12 after the name's end.
    const int gap = size / 4;
    RECT text = item.rcItem;
    text.left += gap;
    if (item.itemID < icons_.size() && icons_[item.itemID]) {
        DrawIconEx(item.hDC, text.left, (item.rcItem.top + item.rcItem.bottom - size) / 2,
                   icons_[item.itemID].get(), size, size, 0, nullptr, DI_NORMAL);
    }
    text.left += size + gap;
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(item.hDC, wide(program.fileName), static_cast<int>(program.fileName.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The window's title after the name, in the quieter colour.
    RECT measured = text;
    // DT_CALCRECT draws nothing; it moves the right edge of measured to the end of the name.
    DrawTextW(item.hDC, wide(program.fileName), static_cast<int>(program.fileName.size()), &measured,
              DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    text.left = measured.right + 3 * gap;
    if (!selected) SetTextColor(item.hDC, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(item.hDC, wide(program.title), static_cast<int>(program.title.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
    return TRUE;
}

INT_PTR ProgramPicker::onDpiChanged() noexcept {
    // The system scales the dialog and its font; the rows and their icons follow here.
    fitRows();
    // The rows on screen still show the old size until they are drawn again.
    InvalidateRect(list(), nullptr, TRUE);
    return FALSE;
}

}  // namespace kiv::exclude::win32
