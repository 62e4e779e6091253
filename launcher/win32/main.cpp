// KivStart: starts the suite from its own folder and ends half a second after the last start.
#include <windows.h>

#include <exception>

#include "bootrelay_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    try {
        kiv::launcher::win32::TBootrelay bootrelay;
        if (bootrelay.create(instance)) {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    } catch (const std::exception& error) {
        kiv::launcher::win32::showException(error.what());
    }
    // The launcher's exit code is 0 whatever happened.
    return 0;
}
