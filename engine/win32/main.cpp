// KivScroll: the hyper-scroll engine. A hidden program that continues fast wheel bursts of the supported
// mouse.
#include <windows.h>

#include "engine_process.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return kiv::engine::win32::runEngineProcess(commandLine ? commandLine : "");
}
