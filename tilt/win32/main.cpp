// KivTilt: the tilt-wheel engine. A hidden program that scrolls the window under the cursor horizontally when
// a supported mouse's wheel is tilted.
#include <windows.h>

#include "tilt_process.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return kiv::tilt::win32::runTiltProcess(commandLine ? commandLine : "");
}
