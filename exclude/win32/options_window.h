// KivExclude's window: a tab for each page (the programs without high-speed scrolling, the settings) and
// "Close". Each page writes its changes to the settings key at once, where the engine's watcher reads them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "exclude/command_line.h"
#include "exclude/exclude_texts.h"
#include "mice_page.h"
#include "options_page.h"
#include "win/dialog_base.h"
#include "win/start_lock.h"

namespace kiv::exclude::win32 {

// The window's class, by which a second start finds the first.
inline constexpr wchar_t kExcludeClass[] = L"KivExclude";
// Held from before a start looks for the window until the window exists.
inline constexpr wchar_t kExcludeStartLock[] = L"Local\\KivExclude.Start";
// Posted by a second start with "/page:": wParam the page (Page) the window turns to.
inline constexpr UINT kTurnToPageMessage = WM_APP + 2;

class OptionsWindow : public win::DialogBase {
  public:
    // startLock is released once the window exists; the window opens on firstPage.
    OptionsWindow(const ExcludeTexts& texts, win::StartLock& startLock, Page firstPage) noexcept
        : texts_(texts), startLock_(startLock), current_(static_cast<std::size_t>(firstPage)) {}

    void run(HINSTANCE instance) noexcept;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR onInitDialog() noexcept;
    INT_PTR onCommand(WPARAM wp) noexcept;
    INT_PTR onNotify(const NMHDR& notice) noexcept;
    INT_PTR onActivate(WPARAM wp) noexcept;
    INT_PTR onDpiChanged() noexcept;
    INT_PTR onTurnToPage(WPARAM wp) noexcept;
    // Ctrl+Tab and Ctrl+Shift+Tab: the next and the previous page.
    bool turnsPage(const MSG& msg) noexcept;

    HWND tabs() const noexcept;
    // Lays the pages over the tab control's display area, right after it in the Tab key's order.
    void placePages() noexcept;
    void showPage(std::size_t index) noexcept;
    // showPage, with the keyboard focus on the new page's first control unless it is on the tabs.
    void turnTo(std::size_t index) noexcept;

    const ExcludeTexts& texts_;
    win::StartLock& startLock_;
    HINSTANCE instance_ = nullptr;
    std::vector<std::unique_ptr<OptionsPage>> pages_;
    std::size_t current_ = 0;
    MiceSource mice_ = attachedMice;

  public:
    // Before run: the Mice page of a test-only program lists the mice of its own source.
    void listMiceForTests(MiceSource mice) noexcept { mice_ = mice; }
};

}  // namespace kiv::exclude::win32
