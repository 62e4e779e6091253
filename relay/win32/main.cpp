// KivResume: passes suspend and resume notifications on to the outside settings program's window.
#include <windows.h>

#include <commctrl.h>

#include "relay/power_relay.h"
#include "relay_dialog.h"
#include "relay_platform.h"
#include "win/start_lock.h"

namespace kiv::relay::win32 {

inline constexpr wchar_t kRelayStartLock[] = L"Local\\KivResume.Start";

class CRelayApp {
  public:
    // Runs the relay unless another one is running; returns when the relay ends.
    void InitInstance(HINSTANCE instance) noexcept {
        // Two starts at the same moment (a logon and the user, or two launchers) could both look before
        // either has its window, and both run: under the start lock, the second looks once the first's
        // window exists.
        kiv::win::StartLock startLock(kRelayStartLock);
        Win32RelayPlatform platform;
        if (!PowerRelay(platform).mayStart()) return;
        if (!registerRelayClass(instance)) return;

        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof controls;
        controls.dwICC = ICC_WIN95_CLASSES;
        InitCommonControlsEx(&controls);

        CRelayDlg dialog(startLock);
        dialog.run(instance);
    }

  private:
    // The dialog template names this class: the standard dialog class under the relay's own name.
    static bool registerRelayClass(HINSTANCE instance) noexcept {
        WNDCLASSEXW relayClass{};
        relayClass.cbSize = sizeof relayClass;
        if (!GetClassInfoExW(nullptr, L"#32770", &relayClass)) return false;
        relayClass.hInstance = instance;
        relayClass.lpszClassName = kRelayClass.data();
        return RegisterClassExW(&relayClass) != 0;
    }
};

}  // namespace kiv::relay::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    kiv::relay::win32::CRelayApp().InitInstance(instance);
    return 0;
}
