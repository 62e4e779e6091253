// KivWineWarmUp (harness only, not shipped): pays what the first window of a fresh Wine prefix, display and
// machine costs (the desktop process, the X11 driver, the font caches, the dialog and message-box code, the
// libraries a topmost window loads), so that no test's deadline has to absorb it. It shows one topmost
// window with text and controls, then one message box, closes both, and prints how long each took.
//
//   KivWineWarmUp.exe        exit code 0 when both were shown and closed, 1 otherwise
#include <windows.h>

#include <cstdio>

#include "win/window_base.h"

namespace {

constexpr wchar_t kClassName[] = L"KivWineWarmUp";
constexpr wchar_t kTitle[] = L"Kiv warm-up";
constexpr UINT_PTR kCloseBoxTimer = 1;
constexpr UINT kBoxPollMs = 20;

double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// A visible topmost window that draws text in the default GUI font and holds a button and a static control.
class WarmUpWindow final : public kiv::win::WindowBase {
  public:
    bool open(HINSTANCE instance) noexcept {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &WindowBase::procedureW;
        windowClass.hInstance = instance;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassExW(&windowClass)) return false;
        if (!createW(WS_EX_TOPMOST, kClassName, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 360, 160))
            return false;
        CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 250, 80, 80, 26, hwnd(),
                        nullptr, instance, nullptr);
        CreateWindowExW(0, L"STATIC", L"\x9ad8\x901f\x30b9\x30af\x30ed\x30fc\x30eb", WS_CHILD | WS_VISIBLE,
                        10, 80, 200, 20, hwnd(), nullptr, instance, nullptr);
        return true;
    }
    bool painted() const noexcept { return painted_; }

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        switch (msg) {
            case WM_PAINT:
                return onPaint();
            default:
                return defaultProcedure(msg, wp, lp);
        }
    }

  private:
    LRESULT onPaint() noexcept {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hwnd(), &paint);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT area{10, 10, 340, 60};
        DrawTextW(dc, L"Warming up Wine: fonts, desktop, controls.", -1, &area, DT_LEFT | DT_WORDBREAK);
        EndPaint(hwnd(), &paint);
        painted_ = true;
        return 0;
    }

    bool painted_ = false;
};

// Closes the warm-up's message box as soon as it shows.
void CALLBACK closeBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(L"#32770", kTitle);
    if (box && IsWindowVisible(box)) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    LARGE_INTEGER start{};
    QueryPerformanceCounter(&start);

    WarmUpWindow window;
    if (!window.open(instance)) {
        std::printf("warm-up: the window could not be created\n");
        return 1;
    }
    SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(window.hwnd());
    const DWORD deadline = GetTickCount() + 120000;
    while (!window.painted() && GetTickCount() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    const double windowMs = millisecondsSince(start);
    if (!window.painted()) {
        std::printf("warm-up: the window was not painted\n");
        return 1;
    }

    const UINT_PTR timer = SetTimer(nullptr, kCloseBoxTimer, kBoxPollMs, &closeBox);
    const int answer =
        MessageBoxW(window.hwnd(), L"\x9ad8\x901f\x30b9\x30af\x30ed\x30fc\x30eb", kTitle, MB_OK);
    KillTimer(nullptr, timer);
    const double boxMs = millisecondsSince(start);

    std::printf("warm-up: window painted after %.0f ms, message box shown and closed after %.0f ms\n",
                windowMs, boxMs);
    return answer == IDOK ? 0 : 1;
}
