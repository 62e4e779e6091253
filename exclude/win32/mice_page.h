// The options window's "Mice" page: every mouse the system reports through raw input, by its HID product
// string (else its vendor and product numbers), with a check box; Kiv's own mice checked and greyed, always
// on; the row of the mouse the user is moving now highlighted. A box writes the settings key's "Mice" list at
// once, where the engines and the panel follow it. The rules are mice_choice's; this binds them.
#pragma once

#include <string>
#include <vector>

#include "exclude/exclude_texts.h"
#include "exclude/mice_choice.h"
#include "options_page.h"

namespace kiv::exclude::win32 {

class MicePage : public OptionsPage {
  public:
    explicit MicePage(const ExcludeTexts& texts) noexcept : texts_(texts) {}
    ~MicePage() override;

    std::u16string_view tabTitle() const noexcept override { return texts_.miceTab; }
    int templateId() const noexcept override;
    void refresh() noexcept override;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR onInitDialog() noexcept;
    INT_PTR onCommand(WPARAM wp) noexcept;
    INT_PTR onInput(LPARAM lp) noexcept;
    INT_PTR onControlColour(HDC dc, HWND control) noexcept;

    void showRows(std::vector<MouseRow> rows) noexcept;
    void onBox(std::size_t row) noexcept;
    // Says in words when no attached mouse is on, so nothing scrolls faster yet.
    void showNote() noexcept;

    const ExcludeTexts& texts_;
    std::vector<MouseRow> rows_;
    std::vector<HWND> boxes_;
    std::size_t touched_ = static_cast<std::size_t>(-1);
    HBRUSH highlight_ = nullptr;
};

}  // namespace kiv::exclude::win32
