// A list view of another process as a test reads it: through the control's own messages, whose texts and
// rectangles travel through a little memory the helper holds in that process (a pointer of this process
// means nothing there). Both processes are of the same width, as every Wine test runs the x86_64 build.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>

#include "win/handles.h"

namespace kiv::win::testing {

class OtherListView {
  public:
    explicit OtherListView(HWND list);
    ~OtherListView();
    OtherListView(const OtherListView&) = delete;
    OtherListView& operator=(const OtherListView&) = delete;

    // False when the memory in the list's process could not be had.
    explicit operator bool() const noexcept { return buffer_ != nullptr; }
    HWND window() const noexcept { return list_; }

    int count() const;
    int topIndex() const;
    int perPage() const;
    std::wstring text(int item) const;
    // The row's box: its state image, 1 clear, 2 checked.
    bool checked(int item) const;
    // The row (part LVIR_BOUNDS) or a part of it (LVIR_LABEL: its text, right of the box), in screen
    // coordinates; nothing when the list cannot say.
    std::optional<RECT> rowOnScreen(int item, int part = LVIR_BOUNDS) const;
    // The first row whose text is the text, or -1.
    int find(const std::wstring& text) const;

  private:
    HWND list_;
    unique_handle process_;
    void* buffer_ = nullptr;
};

}  // namespace kiv::win::testing
