// KivStart: starts the suite from its own folder and ends half a second after the last start.
#include <windows.h>

#include "bootrelay_window.h"
#include "launcher_platform.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    kiv::launcher::win32::Win32LauncherPlatform platform;
    return kiv::launcher::win32::runBootrelay(instance, platform);
}
