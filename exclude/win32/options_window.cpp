#include "exclude_dialog.h"

#include <new>

#include "program_picker.h"
#include "registry_list.h"
#include "resource.h"

namespace kiv::exclude::win32 {

namespace {

const wchar_t* wide(std::u16string_view text) noexcept {
    return reinterpret_cast<const wchar_t*>(text.data());
}

}  // namespace

void ExcludeDialog::run(HINSTANCE instance) noexcept {
    instance_ = instance;
    runModal(instance, IDD_EXCLUDE);
}

INT_PTR ExcludeDialog::onMessage(UINT msg, WPARAM wp, LPARAM) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_COMMAND:
            return onCommand(wp);
        default:
            return FALSE;
    }
}

INT_PTR ExcludeDialog::onInitDialog() noexcept {
    SetWindowTextW(hwnd(), wide(texts_.title));
    SetDlgItemTextW(hwnd(), IDC_INTRO, wide(texts_.intro));
    SetDlgItemTextW(hwnd(), IDC_ADD_RUNNING, wide(texts_.addRunning));
    SetDlgItemTextW(hwnd(), IDC_REMOVE, wide(texts_.remove));
    SetDlgItemTextW(hwnd(), IDCANCEL, wide(texts_.close));
    try {
        names_ = ExclusionList(readExcludedList());
    } catch (const std::bad_alloc&) {
        names_ = ExclusionList();
    }
    showList(names_.names().size());
    return TRUE;
}

INT_PTR ExcludeDialog::onCommand(WPARAM wp) noexcept {
    switch (LOWORD(wp)) {
        case IDC_LIST:
            if (HIWORD(wp) == LBN_SELCHANGE)
                EnableWindow(GetDlgItem(hwnd(), IDC_REMOVE),
                             SendMessageW(list(), LB_GETCURSEL, 0, 0) != LB_ERR);
            return TRUE;
        case IDC_ADD_RUNNING:
            onAddRunning();
            return TRUE;
        case IDC_REMOVE:
            onRemove();
            return TRUE;
        case IDCANCEL:
            EndDialog(hwnd(), IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

void ExcludeDialog::onAddRunning() noexcept {
    try {
        ProgramPicker picker(texts_);
        const auto picked = picker.pick(instance_, hwnd());
        if (!picked) return;
        switch (names_.add(*picked)) {
            case AddResult::Added:
                save();
                break;
            case AddResult::Full:
                MessageBoxW(hwnd(), wide(texts_.listFull), wide(texts_.title), MB_OK | MB_ICONINFORMATION);
                break;
            case AddResult::AlreadyListed:
            case AddResult::NotAName:
                break;
        }
        showList(names_.find(*picked));
    } catch (const std::bad_alloc&) {
        // Nothing was added.
    }
}

void ExcludeDialog::onRemove() noexcept {
    const LRESULT index = SendMessageW(list(), LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || !names_.remove(static_cast<std::size_t>(index))) return;
    save();
    showList(static_cast<std::size_t>(index));
}

HWND ExcludeDialog::list() const noexcept {
    return GetDlgItem(hwnd(), IDC_LIST);
}

void ExcludeDialog::save() noexcept {
    bool saved = false;
    try {
        saved = writeExcludedList(names_.names());
        if (!saved) names_ = ExclusionList(readExcludedList());
    } catch (const std::bad_alloc&) {
    }
    if (!saved) MessageBoxW(hwnd(), wide(texts_.notSaved), wide(texts_.title), MB_OK | MB_ICONWARNING);
}

void ExcludeDialog::showList(std::size_t selected) noexcept {
    SendMessageW(list(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(list(), LB_RESETCONTENT, 0, 0);
    for (const auto& name : names_.names())
        SendMessageW(list(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    const std::size_t count = names_.names().size();
    const bool any = count > 0;
    if (any) SendMessageW(list(), LB_SETCURSEL, selected < count ? selected : count - 1, 0);
    SendMessageW(list(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list(), nullptr, TRUE);
    EnableWindow(GetDlgItem(hwnd(), IDC_REMOVE), any);
}

}  // namespace kiv::exclude::win32
