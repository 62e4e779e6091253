// The dialog that offers the programs with visible windows, each with its icon; the user picks one to add.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "exclude/exclude_texts.h"
#include "exclude/running_programs.h"
#include "program_icons.h"
#include "win/dialog_base.h"

namespace kiv::exclude::win32 {

// The programs that show a window now: visible, unowned top-level windows that are not tool windows.
std::vector<ShownWindow> shownWindows();

class ProgramPicker : public win::DialogBase {
  public:
    explicit ProgramPicker(const ExcludeTexts& texts) noexcept : texts_(texts) {}

    // Runs the dialog over owner; the file name of the program picked, nothing when the user cancelled.
    std::optional<std::u16string> pick(HINSTANCE instance, HWND owner);

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR onInitDialog() noexcept;
    INT_PTR onCommand(WPARAM wp) noexcept;
    INT_PTR onDrawItem(const DRAWITEMSTRUCT& item) noexcept;
    INT_PTR onDpiChanged() noexcept;

    HWND list() const noexcept;
    int iconSize() const noexcept;
    void loadIcons() noexcept;
    void fitRows() noexcept;

    const ExcludeTexts& texts_;
    std::vector<RunningProgram> programs_;
    std::vector<unique_hicon> icons_;
    std::optional<std::u16string> picked_;
};

}  // namespace kiv::exclude::win32
