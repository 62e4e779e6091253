// The launcher's one window: never shown, it runs the starts on creation and owns the stop timer.
#pragma once

#include "launcher/launcher.h"
#include "launcher_platform.h"
#include "win/window_base.h"

namespace kiv::launcher::win32 {

class TBootrelay : public kiv::win::WindowBase {
  public:
    static constexpr wchar_t kClassName[] = L"TBootrelay";
    static constexpr wchar_t kCaption[] = L"Bootrelay";

    // Registers the class and creates the hidden window, which starts the launch list; false on failure.
    bool create(HINSTANCE instance) noexcept;

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    LRESULT FormCreate() noexcept;
    LRESULT StopTTimer(WPARAM timerId) noexcept;

    Win32LauncherPlatform platform_;
    Launcher launcher_{platform_};
};

// Shows what went wrong in the launcher's error box; the launcher still ends with exit code 0.
void showException(const char* what) noexcept;

}  // namespace kiv::launcher::win32
