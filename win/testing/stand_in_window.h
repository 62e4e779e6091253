// A window of another program's class and title, made in the test's own process, so that what a program under
// test posts to that program (a quit message above all) lands in this thread's queue.
#pragma once

#include <windows.h>

namespace kiv::win::testing {

class StandInWindow {
  public:
    StandInWindow(const char* className, const char* title) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = className;
        RegisterClassExA(&wc);  // fails harmlessly when the class is already there
        hwnd_ = CreateWindowExA(0, className, title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;
    ~StandInWindow() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

    // Whether a quit message has arrived; every message is taken from the queue.
    static bool quitArrived() {
        bool quit = false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
        return quit;
    }

  private:
    HWND hwnd_ = nullptr;
};

}  // namespace kiv::win::testing
