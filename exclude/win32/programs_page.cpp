/*
 * Shows the stored list of excluded programs and edits it through the store. Adding and removing
 * both change the stored list first and then hand the list that comes back to show, which alone
 * fills the list box and sets the buttons. refresh takes the same way with a fresh read, so shown_
 * matches the rows by index after each of them.
 */
#include "programs_page.h"

#include <new>

#include "program_picker.h"
#include "resource.h"

namespace kiv::exclude::win32 {

int ProgramsPage::templateId() const noexcept {
    return IDD_PROGRAMS_PAGE;
}

INT_PTR ProgramsPage::onMessage(UINT msg, WPARAM wp, LPARAM) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_COMMAND:
            return onCommand(wp);
        default:
            return FALSE;
    }
}

INT_PTR ProgramsPage::onInitDialog() noexcept {
    SetDlgItemTextW(hwnd(), IDC_INTRO, wide(texts_.intro));
    SetDlgItemTextW(hwnd(), IDC_ADD_RUNNING, wide(texts_.addRunning));
    SetDlgItemTextW(hwnd(), IDC_REMOVE, wide(texts_.remove));
    SetDlgItemTextW(hwnd(), IDC_LIST_STATUS, wide(texts_.listUnreadable));
    // FALSE keeps the system from giving the keyboard focus to this page while its window is being
    // set up.
    return FALSE;
}

void ProgramsPage::refresh() noexcept {
    try {
        // Read before show empties the list box, which loses the selection. With nothing selected
        // the first row is taken.
        const LRESULT selected = SendMessageW(list(), LB_GETCURSEL, 0, 0);
        show(store_.read(), selected == LB_ERR ? 0 : static_cast<std::size_t>(selected));
    } catch (const std::bad_alloc&) {
        // The page keeps what it showed.
    }
}

INT_PTR ProgramsPage::onCommand(WPARAM wp) noexcept {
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
        default:
            return FALSE;
    }
}

void ProgramsPage::onAddRunning() noexcept {
    try {
        ProgramPicker picker(texts_);
        // The picker and the message boxes run over the whole window. When they close, the window
        // becomes active and may refresh this page, so the result is held in locals and shown
        // last.
        const auto picked = picker.pick(instance_, window());
        if (!picked) return;
        EditResult result = addToStored(store_, *picked);
        switch (result.outcome) {
            case EditOutcome::Full:
                tell(texts_.listFull, MB_ICONINFORMATION);
                break;
            case EditOutcome::NotSaved:
                tell(texts_.notSaved, MB_ICONWARNING);
                break;
            default:
                break;
        }
        // Looked up before the list is moved away in the next call. The list is shown after a
        // failed edit too, and an index past its end selects the last row.
        const std::size_t at = result.list.find(*picked);
        show(std::move(result.list), at);
    } catch (const std::bad_alloc&) {
        // Nothing was added.
    }
}

void ProgramsPage::onRemove() noexcept {
    const LRESULT index = SendMessageW(list(), LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || static_cast<std::size_t>(index) >= shown_.names().size()) return;
    try {
        // By its name: the stored list may have changed since it was shown.
        const std::u16string name = shown_.names()[static_cast<std::size_t>(index)];
        EditResult result = removeFromStored(store_, name);
        if (result.outcome == EditOutcome::NotSaved) tell(texts_.notSaved, MB_ICONWARNING);
        // The same index now holds the row that followed the removed one. After removing index 2
        // of three, two rows are left and show selects index 1.
        show(std::move(result.list), static_cast<std::size_t>(index));
    } catch (const std::bad_alloc&) {
    }
}

HWND ProgramsPage::list() const noexcept {
    return GetDlgItem(hwnd(), IDC_LIST);
}

HWND ProgramsPage::window() const noexcept {
    // The page is a child window; a modal box has to be owned by the top-level window to disable
    // all of it.
    return GetAncestor(hwnd(), GA_ROOT);
}

void ProgramsPage::tell(std::u16string_view text, UINT icon) noexcept {
    MessageBoxW(window(), wide(text), wide(texts_.title), MB_OK | icon);
}

void ProgramsPage::show(ExclusionList stored, std::size_t selected) noexcept {
    shown_ = std::move(stored);
    const bool readable = shown_.state() != ListState::unreadable;
    // Drawing is off while the rows are replaced, so that the list does not flicker; once it is on
    // again the list must be invalidated to appear.
    SendMessageW(list(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(list(), LB_RESETCONTENT, 0, 0);
    for (const auto& name : shown_.names())
        SendMessageW(list(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    const std::size_t count = shown_.names().size();
    const bool any = count > 0;
    // Selecting a row by message sends no LBN_SELCHANGE, so the Remove button is set below and not
    // by onCommand.
    if (any) SendMessageW(list(), LB_SETCURSEL, selected < count ? selected : count - 1, 0);
    SendMessageW(list(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list(), nullptr, TRUE);
    ShowWindow(GetDlgItem(hwnd(), IDC_LIST_STATUS), readable ? SW_HIDE : SW_SHOWNA);
    // While the stored list cannot be read, neither button can start an edit, and the status text
    // is shown.
    EnableWindow(GetDlgItem(hwnd(), IDC_ADD_RUNNING), readable);
    EnableWindow(GetDlgItem(hwnd(), IDC_REMOVE), readable && any);
}

}  // namespace kiv::exclude::win32
