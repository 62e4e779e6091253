/*
 * Runs the launcher from one hidden window. Creating the window delivers WM_CREATE, and its
 * handler names the window as the timer's owner and then runs the launcher's start code, so that
 * work is done before create() returns and before the message loop begins. The loop then carries
 * the stop timer's message to the launcher, and ends once the platform posts the quit message.
 * Exceptions from the start code or from the setup around the loop end in the error box.
 */
#include "bootrelay_window.h"

#include <exception>
#include <string>

namespace kiv::launcher::win32 {

namespace {
constexpr int kClientWidth = 155;
constexpr int kClientHeight = 27;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

std::wstring widened(const char* text) {
    // With -1 as the input length the count includes the NUL: "ab" gives 3, an empty text 1 and a
    // failed conversion 0, so the last two both return an empty string.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length) - 1);
    return wide;
}

// The system's own words for an error code, without the line break it ends with.
std::wstring systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // If no message is found, text stays null and length is 0, which makes an empty message;
    // LocalFree accepts null.
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

// An exception is shown with its own text; one that carries none (not a std::exception) with an empty text.
void showCurrentException() noexcept {
    try {
        // Rethrows the exception being handled to learn its type, so this may be called only from
        // inside a catch block; elsewhere a bare throw ends the process.
        throw;
    } catch (const std::exception& error) {
        // Widening the text can itself run out of memory, and nothing may leave a noexcept
        // function, so the box then shows without the text.
        try {
            showError(widened(error.what()));
        } catch (...) {
            showError({});
        }
    } catch (...) {
        showError({});
    }
}
}  // namespace

void showError(std::wstring_view text) noexcept {
    std::wstring terminated;
    try {
        terminated.assign(text);
    } catch (...) {
        // Without memory for the text the box still shows.
    }
    MessageBoxW(nullptr, terminated.c_str(), L"KivStart", MB_OK | MB_ICONERROR);
}

bool TBootrelay::create(HINSTANCE instance) noexcept {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowBase::procedureW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass)) return false;

    // The constants give the client area, while window creation takes outer sizes. The adjusted
    // left and top turn negative, hence the differences below.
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
    // Must come before the launcher runs: the platform sets the stop timer on this window, and a
    // timer without a window would never reach onMessage.
    platform_.setTimerWindow(hwnd());
    try {
        launcher_.FormCreate();
    } catch (...) {
        // No exception may cross the system's window procedure: shown here, and the launcher ends.
        showCurrentException();
        platform_.terminate();
    }
    // Zero lets the creation succeed even after an exception; the quit message already posted then
    // ends the loop.
    return 0;
}

LRESULT TBootrelay::StopTTimer(WPARAM timerId) noexcept {
    if (timerId != Win32LauncherPlatform::kStopTimerId) return 0;
    // A system timer repeats until it is killed, so it is stopped first and fires once for each
    // time it is set.
    KillTimer(hwnd(), timerId);
    launcher_.StopTTimer();
    return 0;
}

int runBootrelay(HINSTANCE instance, Win32LauncherPlatform& platform) noexcept {
    try {
        TBootrelay bootrelay(platform);
        if (!bootrelay.create(instance)) {
            // Read before any text is built, since later system calls may overwrite the error
            // code.
            const DWORD error = GetLastError();
            showError(L"KivStart could not create its window (error " + std::to_wstring(error) + L": " +
                      systemMessage(error) + L")");
            return 0;
        }
        MSG msg;
        // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } catch (...) {
        showCurrentException();
    }
    // The launcher's exit code is 0 whatever happened.
    return 0;
}

}  // namespace kiv::launcher::win32
