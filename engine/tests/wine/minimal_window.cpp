// KivMinimalWindow (benchmark baseline, not shipped): the least a hidden Win32 program can be, a hidden
// window and a message loop. With "engine-like" it also does the two things the engine must do that cost
// memory under Wine whatever the program: its window is placed above all non-topmost windows, and a second
// thread waits on an event, as the settings watcher does. "q" or "q engine-like" ends a running one.
#include <windows.h>

#include <cstring>

namespace {

DWORD WINAPI waitForever(void*) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    WaitForSingleObject(event, INFINITE);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const char* line = commandLine ? commandLine : "";
    const bool engineLike = std::strstr(line, "engine-like") != nullptr;
    const char* title = engineLike ? "minimal engine-like" : "minimal";
    if (line[0] == 'q') {
        PostMessageA(FindWindowA("KivMinimalWindow", title), WM_QUIT, 0, 0);
        return 0;
    }
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "KivMinimalWindow";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "KivMinimalWindow", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 400, 200, nullptr, nullptr, instance, nullptr);
    if (engineLike) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        CloseHandle(CreateThread(nullptr, 0, &waitForever, nullptr, 0, nullptr));
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
