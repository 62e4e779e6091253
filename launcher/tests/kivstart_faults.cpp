// KivStart with one fault put in from outside (tests only, not shipped): the launcher's own code runs, with
// its window class already taken, a start that throws, or a system that gives no timer.
//
//   kivstart_faults.exe no-window | throw-int | throw-std | no-timer
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "launcher/win32/bootrelay_window.h"
#include "launcher/win32/launcher_platform.h"

namespace {

using namespace kiv::launcher;

class FaultyPlatform final : public win32::Win32LauncherPlatform {
  public:
    explicit FaultyPlatform(std::wstring_view fault) noexcept : fault_(fault) {}

    bool createProcess(const std::wstring& applicationPath, CommandLine& commandLine,
                       const std::wstring& workingDirectory) override {
        ++starts_;
        if (fault_ == L"throw-int" && starts_ == 3) throw 42;
        if (fault_ == L"throw-std" && starts_ == 3) throw std::runtime_error("the third start went wrong");
        return Win32LauncherPlatform::createProcess(applicationPath, commandLine, workingDirectory);
    }
    bool restartStopTimer(std::chrono::milliseconds delay) override {
        // A handle that names no window: the system refuses the timer.
        if (fault_ == L"no-timer") setTimerWindow(reinterpret_cast<HWND>(std::uintptr_t{0xDEAD0}));
        return Win32LauncherPlatform::restartStopTimer(delay);
    }

  private:
    std::wstring_view fault_;
    int starts_ = 0;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring_view fault = commandLine ? commandLine : L"";
    if (fault == L"no-window") {
        // The launcher's class is taken before it registers it.
        WNDCLASSEXW taken{};
        taken.cbSize = sizeof taken;
        taken.lpfnWndProc = &DefWindowProcW;
        taken.hInstance = instance;
        taken.lpszClassName = win32::TBootrelay::kClassName;
        RegisterClassExW(&taken);
    }
    FaultyPlatform platform(fault);
    return win32::runBootrelay(instance, platform);
}
