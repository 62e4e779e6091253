// KivWheelTarget (tests only, not shipped): a visible topmost window in a process of its own that records
// every WM_MOUSEWHEEL it receives into shared memory. Closing it ends the process.
#include <windows.h>

#include <cstring>

#include "replay_protocol.h"
#include "shared_memory.h"
#include "win/window_base.h"

using namespace kiv::engine::replay;

namespace {

SharedRecord<WheelLog> wheelLog;

class TargetWindow final : public kiv::win::WindowBase {
  public:
    bool open(int x, int y, int width, int height) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowBase::procedureA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "KivWheelTarget";
        RegisterClassExA(&wc);
        return createA(WS_EX_TOPMOST, "KivWheelTarget", "wheel target", WS_POPUP | WS_VISIBLE, x, y, width,
                       height) != nullptr;
    }

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        switch (msg) {
            case WM_MOUSEWHEEL:
                return onWheel(wp, lp);
            case WM_DESTROY:
                return onDestroy();
            default:
                return defaultProcedure(msg, wp, lp);
        }
    }

  private:
    LRESULT onWheel(WPARAM wp, LPARAM lp) noexcept {
        const std::uint32_t i = wheelLog->count.load();
        if (i < WheelLog::kMaxWheels) {
            LARGE_INTEGER frequency{}, counter{};
            QueryPerformanceFrequency(&frequency);
            QueryPerformanceCounter(&counter);
            const std::int64_t atUs = counter.QuadPart / frequency.QuadPart * 1000000 +
                                      counter.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
            wheelLog->wheel[i] = {static_cast<std::uint32_t>(wp), static_cast<std::uint32_t>(lp), atUs};
            wheelLog->count.store(i + 1);
        }
        return 0;
    }
    LRESULT onDestroy() noexcept {
        PostQuitMessage(0);
        return 0;
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // "unaware": a window of an old program that knows nothing of DPI; on a scaled monitor it sees the screen
    // scaled, and the system converts the wheel input it delivers to it.
    const bool unaware = commandLine && std::strcmp(commandLine, "unaware") == 0;
    if (unaware) SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    char name[64];
    wheelLogName(GetCurrentProcessId(), name);
    if (!wheelLog.create(name)) return 3;
    TargetWindow window;
    if (unaware) {
        // Wine 8 looks for the window under the pointer of an X event at the pointer's unscaled coordinates:
        // at 150 % this window's centre lies inside it both scaled and unscaled, so X input at its centre
        // reaches it.
        if (!window.open(200, 150, 480, 360)) return 4;
    } else {
        // In the screen's lower right corner, out of the way of the windows other tests open at default
        // places or in the middle of the screen: a window above the target at the cursor would take the run's
        // notches.
        const int width = GetSystemMetrics(SM_CXSCREEN) * 3 / 8,
                  height = GetSystemMetrics(SM_CYSCREEN) * 3 / 8;
        if (!window.open(GetSystemMetrics(SM_CXSCREEN) - width - 24,
                         GetSystemMetrics(SM_CYSCREEN) - height - 24, width, height))
            return 4;
    }
    SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RECT rect{};
    GetWindowRect(window.hwnd(), &rect);
    wheelLog->left = rect.left;
    wheelLog->top = rect.top;
    wheelLog->right = rect.right;
    wheelLog->bottom = rect.bottom;
    wheelLog->ready.store(1);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
