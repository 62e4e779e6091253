#include "launcher_platform.h"

#include "win/handles.h"
#include "win/module_path.h"

namespace kiv::launcher::win32 {

std::optional<std::wstring> Win32LauncherPlatform::startupTitle() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (!startup.lpTitle) return std::nullopt;
    return std::wstring(startup.lpTitle);
}

std::wstring Win32LauncherPlatform::programFilePath() {
    return kiv::win::modulePath();
}

bool Win32LauncherPlatform::createProcess(const std::wstring& applicationPath, CommandLine& commandLine,
                                          const std::wstring& workingDirectory) {
    // The application path is passed on its own, unquoted: the system takes it as it is, spaces included,
    // and searches no other folder for it.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(applicationPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDirectory.c_str(), &startup, &created))
        return false;
    // The launcher never waits for nor watches what it started.
    kiv::win::unique_handle process(created.hProcess);
    kiv::win::unique_handle thread(created.hThread);
    return true;
}

void Win32LauncherPlatform::debugOutput(std::wstring_view text) {
    OutputDebugStringW(std::wstring(text).c_str());
}

bool Win32LauncherPlatform::restartStopTimer(std::chrono::milliseconds delay) {
    KillTimer(timerWindow_, kStopTimerId);
    return SetTimer(timerWindow_, kStopTimerId, static_cast<UINT>(delay.count()), nullptr) != 0;
}

void Win32LauncherPlatform::sleep(std::chrono::milliseconds delay) {
    Sleep(static_cast<DWORD>(delay.count()));
}

void Win32LauncherPlatform::terminate() {
    PostQuitMessage(0);
}

}  // namespace kiv::launcher::win32
