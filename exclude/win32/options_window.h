// KivExclude's window: the list of programs without high-speed scrolling, with "Add a running program…" and
// "Remove". Every change is written to the settings key at once, where the engine's watcher reads it.
#pragma once

#include <windows.h>

#include "exclude/exclude_texts.h"
#include "exclude/exclusion_list.h"
#include "win/dialog_base.h"

namespace kiv::exclude::win32 {

inline constexpr wchar_t kExcludeClass[] = L"KivExclude";

class ExcludeDialog : public win::DialogBase {
  public:
    explicit ExcludeDialog(const ExcludeTexts& texts) noexcept : texts_(texts) {}

    void run(HINSTANCE instance) noexcept;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR onInitDialog() noexcept;
    INT_PTR onCommand(WPARAM wp) noexcept;
    void onAddRunning() noexcept;
    void onRemove() noexcept;

    HWND list() const noexcept;
    // Writes the list; when the system refuses, says so and shows what the key holds.
    void save() noexcept;
    void showList(std::size_t selected) noexcept;

    const ExcludeTexts& texts_;
    HINSTANCE instance_ = nullptr;
    ExclusionList names_;
};

}  // namespace kiv::exclude::win32
