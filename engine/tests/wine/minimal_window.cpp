// KivMinimalWindow (benchmark baseline, not shipped): the least a hidden Win32 program can be, a hidden
// window and a message loop. "q" ends a running one, like the engine's quit switch.
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    if (commandLine && std::strcmp(commandLine, "q") == 0) {
        PostMessageA(FindWindowA("KivMinimalWindow", "minimal"), WM_QUIT, 0, 0);
        return 0;
    }
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "KivMinimalWindow";
    RegisterClassExA(&wc);
    CreateWindowExA(0, "KivMinimalWindow", "minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                    200, nullptr, nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
