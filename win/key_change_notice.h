// Tells a window when a registry key changes: the system's change notification of the key, waited for by
// the system's thread pool, which posts a message to the window. For programs with one UI thread and no
// thread of their own to block in a wait.
#pragma once

#include <windows.h>

#include "handles.h"

namespace kiv::win {

class KeyChangeNotice {
  public:
    KeyChangeNotice() = default;
    KeyChangeNotice(const KeyChangeNotice&) = delete;
    KeyChangeNotice& operator=(const KeyChangeNotice&) = delete;
    // Waits for a callback that may still run, so that it never posts for a notice that is gone.
    ~KeyChangeNotice();

    // Opens the key under HKEY_CURRENT_USER (creating it empty when it does not exist) and posts message to
    // window (wParam and lParam 0) after each change of one of its values. False when that cannot be had;
    // then no message ever comes.
    bool start(const wchar_t* path, HWND window, UINT message) noexcept;
    // Asks for the next change: called on each message before the key is read, so that a change made during
    // the read is told again. False when the system refuses; then no further message comes.
    bool rearm() noexcept;

  private:
    static void CALLBACK onSignal(void* self, BOOLEAN timedOut) noexcept;

    unique_hkey key_;
    unique_handle changed_;
    HANDLE wait_ = nullptr;
    HWND window_ = nullptr;
    UINT message_ = 0;
};

}  // namespace kiv::win
