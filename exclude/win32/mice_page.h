// The options window's "Mice" page: every mouse the system reports through raw input, by its HID product
// string (else its vendor and product numbers), as a row with a check box in a list that scrolls; Kiv's own
// mice checked and greyed, always on; the row of the mouse the user is moving now highlighted until the mouse
// is still. A box writes the settings key's "Mice" list at once, where the engines and the panel follow it.
// The rules are mice_choice's; this binds them.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "exclude/exclude_texts.h"
#include "exclude/mice_choice.h"
#include "options_page.h"

namespace kiv::exclude::win32 {

// Every mouse the system reports through raw input, in its order, each with its HID product string.
std::vector<AttachedMouse> attachedMice();

// Where the page learns the attached mice: attachedMice, but for a test-only program that adds some.
using MiceSource = std::vector<AttachedMouse> (*)();

class MicePage : public OptionsPage {
  public:
    MicePage(const ExcludeTexts& texts, MiceSource mice) noexcept : texts_(texts), mice_(mice) {}

    std::u16string_view tabTitle() const noexcept override { return texts_.miceTab; }
    int templateId() const noexcept override;
    void refresh() noexcept override;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR onInitDialog() noexcept;
    INT_PTR onNotify(const NMHDR& notice) noexcept;
    INT_PTR onInput(LPARAM lp) noexcept;
    INT_PTR onTimer(WPARAM wp) noexcept;
    INT_PTR onSize() noexcept;
    // A box is about to change: the box of one of Kiv's own mice stays checked.
    INT_PTR onRowChanging(const NMLISTVIEW& change) noexcept;
    // A box changed by a click or the space bar: the list is written.
    INT_PTR onRowChanged(const NMLISTVIEW& change) noexcept;
    // The lit row in the highlight colours, the selection without them (the focus rectangle shows where the
    // keyboard is), and Kiv's own mice in grey.
    INT_PTR onCustomDraw(NMLVCUSTOMDRAW& draw) noexcept;

    HWND list() const noexcept;
    void showRows(std::vector<MouseRow> rows) noexcept;
    void setBox(std::size_t row, bool on) noexcept;
    void onBox(std::size_t row, bool on) noexcept;
    void paintRows(const TouchedRow::Change& change) noexcept;
    // The one column as wide as the list, so that a long name ends in an ellipsis and nothing scrolls
    // sideways.
    void fitColumn() noexcept;
    // Says in words when no attached mouse is on, so nothing scrolls faster yet.
    void showNote() noexcept;

    const ExcludeTexts& texts_;
    MiceSource mice_;
    std::vector<MouseRow> rows_;
    TouchedRow touched_;
    // Set while the page itself sets the boxes, whose changes are no user's.
    bool settingBoxes_ = false;
    bool timerOn_ = false;
};

}  // namespace kiv::exclude::win32
