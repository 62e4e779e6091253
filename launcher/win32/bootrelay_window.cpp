#include "bootrelay_window.h"

#include <exception>
#include <string>

namespace kiv::launcher::win32 {

namespace {
constexpr int kClientWidth = 155;
constexpr int kClientHeight = 27;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
}  // namespace

void showException(const char* what) noexcept {
    const int length = MultiByteToWideChar(CP_ACP, 0, what, -1, nullptr, 0);
    std::wstring text(length > 0 ? static_cast<std::size_t>(length) : 1u, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, what, -1, text.data(), length);
    MessageBoxW(nullptr, text.c_str(), L"KivStart", MB_OK | MB_ICONERROR);
}

bool TBootrelay::create(HINSTANCE instance) noexcept {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowBase::procedureW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass)) return false;

    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    return createW(0, kClassName, kCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                   frame.bottom - frame.top) != nullptr;
}

LRESULT TBootrelay::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_CREATE:
            return FormCreate();
        case WM_TIMER:
            return StopTTimer(wp);
        default:
            return defaultProcedure(msg, wp, lp);
    }
}

LRESULT TBootrelay::FormCreate() noexcept {
    platform_.setTimerWindow(hwnd());
    try {
        launcher_.FormCreate();
    } catch (const std::exception& error) {
        showException(error.what());
        platform_.terminate();
    }
    return 0;
}

LRESULT TBootrelay::StopTTimer(WPARAM timerId) noexcept {
    if (timerId != Win32LauncherPlatform::kStopTimerId) return 0;
    KillTimer(hwnd(), timerId);
    launcher_.StopTTimer();
    return 0;
}

}  // namespace kiv::launcher::win32
