// The launcher's one window: never shown, it runs the starts on creation and owns the stop timer.
#pragma once

#include <string_view>

#include "launcher/launcher.h"
#include "launcher_platform.h"
#include "win/window_base.h"

namespace kiv::launcher::win32 {

class TBootrelay : public kiv::win::WindowBase {
  public:
    static constexpr wchar_t kClassName[] = L"TBootrelay";
    static constexpr wchar_t kCaption[] = L"Bootrelay";

    explicit TBootrelay(Win32LauncherPlatform& platform) noexcept : platform_(platform) {}

    // Registers the class and creates the hidden window, which starts the launch list; false on failure, with
    // the system's error code left for GetLastError.
    bool create(HINSTANCE instance) noexcept;

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    LRESULT FormCreate() noexcept;
    LRESULT StopTTimer(WPARAM timerId) noexcept;

    Win32LauncherPlatform& platform_;
    Launcher launcher_{platform_};
};

// The launcher's whole life: the window (whose creation starts the launch list) and the message loop until
// the stop timer ends it. Whatever goes wrong, a window that cannot be made or any exception, is shown in the
// launcher's error box; the exit code is 0 in every case.
int runBootrelay(HINSTANCE instance, Win32LauncherPlatform& platform) noexcept;

// The launcher's error box: its caption is the program's name.
void showError(std::wstring_view text) noexcept;

}  // namespace kiv::launcher::win32
