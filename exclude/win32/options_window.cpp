#include "options_window.h"

#include <commctrl.h>

#include <new>

#include "programs_page.h"
#include "resource.h"
#include "settings_page_window.h"

namespace kiv::exclude::win32 {

namespace {

// Posted to itself once the system has scaled the window and its pages to a new DPI.
constexpr UINT kPlacePagesMessage = WM_APP + 1;

}  // namespace

void OptionsWindow::run(HINSTANCE instance) noexcept {
    instance_ = instance;
    try {
        // The pages, in the order of their tabs.
        pages_.push_back(std::make_unique<ProgramsPage>(texts_, instance));
        pages_.push_back(std::make_unique<SettingsPageWindow>(texts_));
        pages_.push_back(std::make_unique<MicePage>(texts_, mice_));
    } catch (const std::bad_alloc&) {
        return;
    }
    // The Mice page's list.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);
    if (!createModeless(instance, IDD_OPTIONS, nullptr)) return;
    ShowWindow(hwnd(), SW_SHOW);
    // The window's own loop, as a tabbed dialog has it: Ctrl+Tab turns the pages from any of its controls.
    MSG msg;
    while (hwnd() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (turnsPage(msg) || IsDialogMessageW(hwnd(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool OptionsWindow::turnsPage(const MSG& msg) noexcept {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !(GetKeyState(VK_CONTROL) & 0x8000))
        return false;
    if (pages_.empty() || (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd))) return false;
    const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    turnTo((current_ + (back ? pages_.size() - 1 : 1)) % pages_.size());
    return true;
}

void OptionsWindow::turnTo(std::size_t index) noexcept {
    if (index >= pages_.size()) return;
    const bool onTabs = GetFocus() == tabs();
    showPage(index);
    // The focus stays on the tabs, or goes to the new page's first control: never into a hidden page.
    if (!onTabs)
        if (const HWND first = GetNextDlgTabItem(pages_[current_]->hwnd(), nullptr, FALSE)) SetFocus(first);
}

INT_PTR OptionsWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_COMMAND:
            return onCommand(wp);
        case WM_NOTIFY:
            return onNotify(*reinterpret_cast<const NMHDR*>(lp));
        case WM_ACTIVATE:
            return onActivate(wp);
        case WM_DPICHANGED:
            return onDpiChanged();
        case WM_DESTROY:
            PostQuitMessage(0);
            return FALSE;
        case kPlacePagesMessage:
            placePages();
            return TRUE;
        case kTurnToPageMessage:
            return onTurnToPage(wp);
        default:
            return FALSE;
    }
}

INT_PTR OptionsWindow::onInitDialog() noexcept {
    // The window exists: a start from now on finds it.
    startLock_.release();
    SetWindowTextW(hwnd(), wide(texts_.title));
    SetDlgItemTextW(hwnd(), IDCANCEL, wide(texts_.close));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(wide(pages_[i]->tabTitle()));
        SendMessageW(tabs(), TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        pages_[i]->create(instance_, hwnd());
    }
    placePages();
    showPage(current_);
    return TRUE;
}

INT_PTR OptionsWindow::onCommand(WPARAM wp) noexcept {
    // "Close", Escape and a close request.
    if (LOWORD(wp) != IDCANCEL) return FALSE;
    DestroyWindow(hwnd());
    return TRUE;
}

INT_PTR OptionsWindow::onNotify(const NMHDR& notice) noexcept {
    if (notice.hwndFrom != tabs() || notice.code != TCN_SELCHANGE) return FALSE;
    const LRESULT selected = SendMessageW(tabs(), TCM_GETCURSEL, 0, 0);
    if (selected >= 0) showPage(static_cast<std::size_t>(selected));
    return TRUE;
}

INT_PTR OptionsWindow::onActivate(WPARAM wp) noexcept {
    // Back from another program (or from a box of this one): the page shows what is stored now.
    if (LOWORD(wp) != WA_INACTIVE && current_ < pages_.size() && pages_[current_]->hwnd())
        pages_[current_]->refresh();
    return FALSE;
}

INT_PTR OptionsWindow::onDpiChanged() noexcept {
    // The system scales the window, its controls and its pages; the pages are fitted to the tabs after.
    PostMessageW(hwnd(), kPlacePagesMessage, 0, 0);
    return FALSE;
}

INT_PTR OptionsWindow::onTurnToPage(WPARAM wp) noexcept {
    // From another process: a number out of range turns nothing.
    turnTo(static_cast<std::size_t>(wp));
    return TRUE;
}

HWND OptionsWindow::tabs() const noexcept {
    return GetDlgItem(hwnd(), IDC_TABS);
}

void OptionsWindow::placePages() noexcept {
    RECT area{};
    GetWindowRect(tabs(), &area);
    MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&area), 2);
    SendMessageW(tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (const auto& page : pages_)
        if (page->hwnd())
            SetWindowPos(page->hwnd(), tabs(), area.left, area.top, area.right - area.left,
                         area.bottom - area.top, SWP_NOACTIVATE);
}

void OptionsWindow::showPage(std::size_t index) noexcept {
    if (index >= pages_.size()) return;
    current_ = index;
    SendMessageW(tabs(), TCM_SETCURSEL, index, 0);
    pages_[index]->refresh();
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->hwnd()) ShowWindow(pages_[i]->hwnd(), i == index ? SW_SHOW : SW_HIDE);
}

}  // namespace kiv::exclude::win32
