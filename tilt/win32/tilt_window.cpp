#include "tilt_window.h"

#include <exception>
#include <new>
#include <utility>

#include "win/mice_list.h"

namespace kiv::tilt::win32 {

namespace {

constexpr USHORT kGenericDesktop = 0x01;
constexpr USHORT kMouseUsage = 0x02;
// Records arrive while the engine is in the background, and its own window gets no legacy mouse messages.
constexpr DWORD kRawInputFlags = RIDEV_INPUTSINK | RIDEV_NOLEGACY;

}  // namespace

std::int32_t readRepeatCount() noexcept {
    INT value = 0;
    SystemParametersInfoA(SPI_GETWHEELSCROLLCHARS, 0, &value, 0);
    return value;
}

bool TiltWindow::create() noexcept {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &WindowBase::procedureA;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kTiltWindowClass;
    RegisterClassExA(&wc);

    const HWND window = createA(0, kTiltWindowClass, kTiltWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    if (!window) return false;
    ShowWindow(window, SW_HIDE);
    UpdateWindow(window);
    return true;
}

void TiltWindow::registerRawInput() noexcept {
    repeatCount_ = readRepeatCount();
    const RAWINPUTDEVICE mouse{kGenericDesktop, kMouseUsage, kRawInputFlags, hwnd()};
    // Without raw input the engine never sees a tilt; it runs on all the same until it is told to quit.
    if (!RegisterRawInputDevices(&mouse, 1, sizeof mouse))
        MessageBoxA(hwnd(), "RawInput Register Error.", "RawInput init failed!", MB_OK);
}

LRESULT TiltWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_DESTROY:
            return onDestroy();
        case WM_PAINT:
            return onPaint();
        case WM_QUERYENDSESSION:
            return onEndSession(msg, wp, lp);
        case WM_ENDSESSION:
            return onEndSession(msg, wp, lp);
        case WM_WININICHANGE:
            return onSettingChange(wp, lp);
        case WM_INPUT:
            return onInput(wp, lp);
        case kMiceChangedMessage:
            return onMiceChanged();
        default:
            return defaultProcedure(msg, wp, lp);
    }
}

LRESULT TiltWindow::onSettingChange(WPARAM wp, LPARAM lp) noexcept {
    // Whatever setting changed: reading the one that counts is cheaper than telling which one it was.
    repeatCount_ = readRepeatCount();
    return defaultProcedure(WM_WININICHANGE, wp, lp);
}

void TiltWindow::followMiceList() noexcept {
    // Without the notice the list read now stays for the engine's life.
    miceNotice_.start(win::kSettingsKeyPath, hwnd(), kMiceChangedMessage);
    readMiceList();
}

LRESULT TiltWindow::onMiceChanged() noexcept {
    // Asked again before the read: a change made while it reads is told once more.
    miceNotice_.rearm();
    readMiceList();
    return 0;
}

void TiltWindow::readMiceList() noexcept {
    auto ids = win::readMiceList(HKEY_CURRENT_USER, "Software\\ORVAPC\\Glidekit");
    if (!ids) return;
    try {
        served_.setListed(std::move(*ids));
    } catch (const std::bad_alloc&) {
        // The engine keeps the mice it served.
    }
}

void TiltWindow::onRawRecord(const RAWINPUT& input, UINT size, std::span<char> deviceName) noexcept {
    // A record shorter than a mouse record would be read past its end; it is dropped like an unreadable one.
    if (input.header.dwType != RIM_TYPEMOUSE || size < offsetof(RAWINPUT, data) + sizeof(RAWMOUSE)) return;
    const MouseRecord record{input.header.dwType, input.data.mouse.usButtonFlags,
                             input.data.mouse.usButtonData};
    if (!isTiltRecord(record, isSupportedDevice(deviceName, served_.ids()))) return;
    // The other mouse program is looked for only now, at a tilt: the engine runs beside it until then.
    if (FindWindowA(kCoexistingClass, kCoexistingTitle)) {
        PostMessageA(FindWindowA(kTiltWindowClass, kTiltWindowTitle), WM_QUIT, 0, 0);
        return;
    }
    if (const auto direction = tiltDirection(record.buttonData)) deliver(*direction);
}

void TiltWindow::deliver(TiltDirection direction) noexcept {
    try {
        onDelivered(deliverTilt(direction, repeatCount_, state_, view_, actions_));
    } catch (const std::exception&) {
        // The system's view and actions do not throw; a test's might. The tilt is lost, the engine goes on.
    }
}

}  // namespace kiv::tilt::win32
