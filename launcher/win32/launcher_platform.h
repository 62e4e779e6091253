// The launcher's requests carried out by the system.
#pragma once

#include <windows.h>

#include "launcher/launcher.h"

namespace kiv::launcher::win32 {

class Win32LauncherPlatform : public LauncherPlatform {
  public:
    // The window that owns the stop timer; its WM_TIMER carries kStopTimerId.
    static constexpr UINT_PTR kStopTimerId = 1;
    void setTimerWindow(HWND window) noexcept { timerWindow_ = window; }

    std::optional<std::wstring> startupTitle() override;
    std::wstring programFilePath() override;
    bool createProcess(const std::wstring& applicationPath, CommandLine& commandLine,
                       const std::wstring& workingDirectory) override;
    void debugOutput(std::wstring_view text) override;
    bool restartStopTimer(std::chrono::milliseconds delay) override;
    void sleep(std::chrono::milliseconds delay) override;
    void terminate() override;

  private:
    HWND timerWindow_ = nullptr;
};

}  // namespace kiv::launcher::win32
