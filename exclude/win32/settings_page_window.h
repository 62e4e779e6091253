// The options window's "Settings" page: a check box for the switch and a trackbar for each of the three
// settings, standard controls that the Tab key reaches, the arrow keys move and screen readers name by their
// labels. The rules are SettingsPage's; this binds them to the controls and to the settings key.
#pragma once

#include "exclude/exclude_texts.h"
#include "exclude/settings_page.h"
#include "options_page.h"

namespace kiv::exclude::win32 {

// The settings key under HKEY_CURRENT_USER, opened for each read or write.
class RegistrySettingsStore : public SettingsStore {
  public:
    bool exists(std::wstring_view name) override;
    std::optional<std::uint32_t> read(std::wstring_view name) override;
    bool write(std::wstring_view name, std::uint32_t value) override;
};

class SettingsPageWindow : public OptionsPage {
  public:
    explicit SettingsPageWindow(const ExcludeTexts& texts) noexcept : texts_(texts) {}

    std::u16string_view tabTitle() const noexcept override { return texts_.settingsTab; }
    int templateId() const noexcept override;
    void refresh() noexcept override;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR onInitDialog() noexcept;
    INT_PTR onCommand(WPARAM wp) noexcept;
    INT_PTR onSliderScroll(HWND slider) noexcept;

    void showSettings() noexcept;
    void setGroupEnabled(bool enabled) noexcept;
    void showWritten(bool written) noexcept;

    const ExcludeTexts& texts_;
    RegistrySettingsStore store_;
    SettingsPage page_{store_};
};

}  // namespace kiv::exclude::win32
