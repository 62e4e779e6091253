// The options window's page of programs without high-speed scrolling, with "Add a running program…" and
// "Remove". Every change is made to the list as it is stored at that moment and written at once, where the
// engine's watcher reads it.
#pragma once

#include "exclude/exclude_texts.h"
#include "exclude/exclusion_list.h"
#include "options_page.h"
#include "registry_list.h"

namespace kiv::exclude::win32 {

class ProgramsPage : public OptionsPage {
  public:
    ProgramsPage(const ExcludeTexts& texts, HINSTANCE instance) noexcept
        : texts_(texts), instance_(instance) {}

    std::u16string_view tabTitle() const noexcept override { return texts_.programsTab; }
    int templateId() const noexcept override;
    void refresh() noexcept override;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR onInitDialog() noexcept;
    INT_PTR onCommand(WPARAM wp) noexcept;
    void onAddRunning() noexcept;
    void onRemove() noexcept;

    HWND list() const noexcept;
    HWND window() const noexcept;
    // Shows the list as stored; a list that could not be read is shown as such, and cannot be changed here.
    void show(ExclusionList stored, std::size_t selected) noexcept;
    void tell(std::u16string_view text, UINT icon) noexcept;

    const ExcludeTexts& texts_;
    HINSTANCE instance_;
    RegistryListStore store_;
    ExclusionList shown_;
};

}  // namespace kiv::exclude::win32
