#include "engine_window.h"

#include <cstddef>
#include <new>
#include <span>
#include <string_view>

#include <windowsx.h>

namespace kiv::engine::win32 {

namespace {

constexpr UINT kQuietTimeMs = static_cast<UINT>(kQuietTimeUs / 1000);
constexpr std::size_t kMouseReportSize = offsetof(RAWINPUT, data) + sizeof(RAWMOUSE);
constexpr std::size_t kKeyboardReportSize = offsetof(RAWINPUT, data) + sizeof(RAWKEYBOARD);

}  // namespace

bool EngineWindow::create() noexcept {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &WindowBase::procedureA;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kEngineIconId));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(240, 240, 240));
    wc.lpszClassName = kEngineWindowClass;
    RegisterClassExA(&wc);

    const HWND window = createA(0, kEngineWindowClass, kEngineWindowTitle,
                                WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, CW_USEDEFAULT,
                                CW_USEDEFAULT, 400, 200);
    if (!window) return false;
    // Above all non-topmost windows, but never active: the hidden engine must not take the keyboard from
    // the window the user works in when it starts.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void EngineWindow::registerRawInput() noexcept {
    RAWINPUTDEVICE devices[2]{};
    devices[0] = {0x01, 0x02, RIDEV_INPUTSINK, hwnd()};  // generic desktop: mouse
    devices[1] = {0x01, 0x06, RIDEV_INPUTSINK, hwnd()};  // generic desktop: keyboard
    // Without raw input the engine runs but never scrolls; there is nobody to tell.
    RegisterRawInputDevices(devices, 2, sizeof devices[0]);
}

void EngineWindow::hide() noexcept {
    ShowWindow(hwnd(), SW_HIDE);
    UpdateWindow(hwnd());
}

LRESULT EngineWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_DESTROY:
            return onDestroy();
        case WM_SIZE:
            return onSize();
        case WM_PAINT:
            return onPaint();
        case WM_CLOSE:
            return onClose();
        case WM_QUERYENDSESSION:
            return onEndSession(msg, wp, lp);
        case WM_ENDSESSION:
            return onEndSession(msg, wp, lp);
        case WM_INPUT:
            return onInput(wp, lp);
        case WM_COMMAND:
            return onCommand(wp, lp);
        case WM_TIMER:
            return onTimer(wp, lp);
        default:
            return defaultProcedure(msg, wp, lp);
    }
}

LRESULT EngineWindow::onSize() noexcept {
    UpdateWindow(hwnd());
    return 0;
}

LRESULT EngineWindow::onClose() noexcept {
    // The engine lives until its quit switch or the session's end: a close only hides the window.
    ShowWindow(hwnd(), SW_HIDE);
    return 0;
}

void EngineWindow::onRawRecord(const RAWINPUT& input, UINT size, std::span<char> deviceName) noexcept {
    // A report shorter than its type's record would be read past its end; it is skipped like an unreadable
    // one.
    switch (input.header.dwType) {
        case RIM_TYPEKEYBOARD:
            (void)readMessageClock();
            if (size < kKeyboardReportSize) return;
            engine_.onKeyboardReport(input.data.keyboard.MakeCode, input.data.keyboard.Flags);
            return;
        case RIM_TYPEMOUSE:
            if (size < kMouseReportSize) return;
            handleMouseReport(input.data.mouse, std::string_view(deviceName.data(), deviceName.size()));
            return;
        default:
            return;
    }
}

void EngineWindow::handleMouseReport(const RAWMOUSE& mouse, std::string_view deviceName) noexcept {
    MouseReport report;
    report.buttonFlags = mouse.usButtonFlags;
    report.wheelDelta = static_cast<std::int16_t>(mouse.usButtonData);
    report.dx = mouse.lLastX;
    report.dy = mouse.lLastY;
    const auto [tickMs, nowUs] = readMessageClock();
    // The message's time and the tick count are one clock: together they tell when the report happened.
    const auto messageTimeMs = static_cast<std::uint32_t>(GetMessageTime());
    ReportResult result{.time = {nowUs, nowUs, true}};
    try {
        // One buffer for every report's name: once it has held the device's name, no report allocates.
        reportName_.assign(deviceName);
        result = engine_.onMouseReport(reportName_, report, nowUs, MessageStamp{messageTimeMs});
        if (result.rearmQuietTimer) rearmQuietTimer();
    } catch (const std::bad_alloc&) {
        // Out of memory for the name or for a new device's counters: the report is dropped, the engine goes
        // on.
    }
    if (observer_)
        observer_->onMouseReport(report, deviceName, nowUs, queueWaitUs(messageTimeMs, tickMs), messageTimeMs,
                                 result.time);
}

EngineWindow::ClockReading EngineWindow::readMessageClock() noexcept {
    // The tick count between two readings of the engine clock: where the two lie close together, the
    // reading tells where the tick count's step began.
    const std::int64_t beforeUs = clock_.nowMicros();
    const auto tickMs = static_cast<std::uint32_t>(GetTickCount());
    const std::int64_t afterUs = clock_.nowMicros();
    engine_.observeMessageClock(tickMs, beforeUs, afterUs);
    return {tickMs, afterUs};
}

void EngineWindow::rearmQuietTimer() noexcept {
    KillTimer(hwnd(), kQuietTimerId);
    SetTimer(hwnd(), kQuietTimerId, kQuietTimeMs, nullptr);
}

LRESULT EngineWindow::onCommand(WPARAM wp, LPARAM lp) noexcept {
    if (wp == IDOK) ShowWindow(hwnd(), SW_HIDE);
    return defaultProcedure(WM_COMMAND, wp, lp);
}

LRESULT EngineWindow::onTimer(WPARAM wp, LPARAM lp) noexcept {
    if (wp == kQuietTimerId) {
        (void)readMessageClock();
        // The quiet timer expires once per arming.
        KillTimer(hwnd(), kQuietTimerId);
        BurstEvaluation evaluation = engine_.onQuietTimer();
        // Over a program on the user's list the burst starts nothing: the program keeps the wheel's own
        // messages, as it would without the engine. Looked up here, once per run, never per report, at the
        // cursor's place when the timer's message was taken, which the system hands over without a call. The
        // run's notches go to the window at that same place, so a run never goes to a window other than the
        // one checked, and its worker need not read the cursor (under Wine the first read of a thread can
        // open its own connection to the X server, about 20 ms before the run's first tick).
        const DWORD message = GetMessagePos();
        const POINT at{GET_X_LPARAM(message), GET_Y_LPARAM(message)};
        if (evaluation.run && programs_.excludedAt(at, engine_.excludedPrograms())) evaluation.run.reset();
        if (observer_) observer_->onEvaluation(evaluation, clock_.nowMicros());
        if (evaluation.run) runs_.startRun(*evaluation.run, {at.x, at.y});
    }
    return defaultProcedure(WM_TIMER, wp, lp);
}

}  // namespace kiv::engine::win32
