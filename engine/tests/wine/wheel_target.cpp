// KivWheelTarget (tests only, not shipped): a visible topmost window in a process of its own that records
// every WM_MOUSEWHEEL it receives into shared memory. Closing it ends the process. With "scroll" it is large
// and scrolls its lines of text by every wheel message, as a document window does, so that the X server
// draws while a run delivers.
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
    explicit TargetWindow(bool scrolls) : scrolls_(scrolls) {}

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
            case WM_PAINT:
                return onPaint(msg, wp, lp);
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
        if (scrolls_) scrollBy(GET_WHEEL_DELTA_WPARAM(wp) / 3);
        return 0;
    }
    // Moves the content by pixels and draws the lines that come into view at once, as a document does.
    void scrollBy(int pixels) noexcept {
        offset_ += pixels;
        ScrollWindowEx(hwnd(), 0, pixels, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        UpdateWindow(hwnd());
    }
    LRESULT onPaint(UINT msg, WPARAM wp, LPARAM lp) noexcept {
        if (!scrolls_) return defaultProcedure(msg, wp, lp);
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd(), &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        constexpr int kLine = 16;
        const int first = (ps.rcPaint.top - offset_) / kLine - 1,
                  last = (ps.rcPaint.bottom - offset_) / kLine + 1;
        for (int line = first; line <= last; ++line) {
            char text[96];
            const int length =
                wsprintfA(text, "line %d: the quick brown fox jumps over the lazy dog %d", line, line * 7919);
            TextOutA(dc, 8, offset_ + line * kLine, text, length);
        }
        EndPaint(hwnd(), &ps);
        return 0;
    }
    LRESULT onDestroy() noexcept {
        PostQuitMessage(0);
        return 0;
    }

    bool scrolls_;
    int offset_ = 0;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // "unaware": a window of an old program that knows nothing of DPI; on a scaled monitor it sees the screen
    // scaled, and the system converts the wheel input it delivers to it.
    const bool unaware = commandLine && std::strcmp(commandLine, "unaware") == 0;
    const bool scrolls = commandLine && std::strcmp(commandLine, "scroll") == 0;
    if (unaware) SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    char name[64];
    wheelLogName(GetCurrentProcessId(), name);
    if (!wheelLog.create(name)) return 3;
    TargetWindow window(scrolls);
    if (unaware) {
        // Wine 8 looks for the window under the pointer of an X event at the pointer's unscaled coordinates:
        // at 150 % this window's centre lies inside it both scaled and unscaled, so X input at its centre
        // reaches it.
        if (!window.open(200, 150, 480, 360)) return 4;
    } else if (scrolls) {
        // Most of the screen: every scroll step moves and redraws a large surface.
        if (!window.open(24, 24, GetSystemMetrics(SM_CXSCREEN) - 48, GetSystemMetrics(SM_CYSCREEN) - 48))
            return 4;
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
