// KivTiltReplay (tests only, not shipped): the tilt engine program with its own window kind, which
//  - also serves Wine's virtual HID mouse ("VID_845E&PID_0001"), so that real input under Xvfb reaches the
//    delivery;
//  - takes records by WM_COPYDATA and hands each to its window's WM_INPUT handling, which reads the record
//    and its device's name through a stand-in for the system's reads (real input passes on to the system);
//  - tells what its process has registered for raw input;
//  - logs every mouse record that arrives as raw input, every delivery, and every join and leave of another
//    thread's input, into shared memory;
//  - holds its window's thread on kHoldMessage until the test lets it go, so that raw input queues.
// With the command line "--broken-window" its window cannot be created. Everything else is the engine's own.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "counting_view.h"
#include "fixture_protocol.h"
#include "tilt/win32/tilt_process.h"
#include "win/raw_input.h"
#include "win/testing/played_input.h"
#include "win/testing/shared_record.h"
#include "win/testing/start_hold.h"

using namespace kiv::tilt;
using namespace kiv::tilt::testing;
using namespace kiv::tilt::win32;
using kiv::win::testing::PlayedInput;

namespace {

kiv::win::testing::SharedRecord<DriverLog> driverLog;

constexpr auto kDevices = [] {
    std::array<std::string_view, kSupportedDevices.size() + 1> ids{};
    std::copy(kSupportedDevices.begin(), kSupportedDevices.end(), ids.begin());
    ids.back() = "VID_845E&PID_0001";
    return ids;
}();

bool brokenWindow = false;
std::unique_ptr<CountingView> countingView;

class DriverWindow final : public TiltWindow {
  public:
    DriverWindow(WindowView& view, TiltActions& actions) : TiltWindow(view, actions, kDevices, played_) {}

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        switch (msg) {
            case WM_NCCREATE:
                return brokenWindow ? FALSE : TiltWindow::onMessage(msg, wp, lp);
            case WM_COPYDATA:
                return onRecords(reinterpret_cast<const COPYDATASTRUCT*>(lp));
            case kSetRepeatCountMessage:
                return SystemParametersInfoA(SPI_SETWHEELSCROLLCHARS, static_cast<UINT>(wp), nullptr, 0);
            case kHoldMessage:
                return onHold();
            case kReadRegistrationMessage:
                return onReadRegistration();
            case WM_INPUT:
                logInput(reinterpret_cast<HRAWINPUT>(lp));
                return TiltWindow::onMessage(msg, wp, lp);
            default:
                return TiltWindow::onMessage(msg, wp, lp);
        }
    }

    void onDelivered(const TiltOutcome& outcome) noexcept override {
        const std::uint32_t i = driverLog->deliveries.load();
        if (i < DriverLog::kMaxDeliveries)
            driverLog->delivery[i] = {static_cast<std::uint32_t>(outcome.path), outcome.underCursor,
                                      outcome.focus, reinterpret_cast<std::uint64_t>(GetFocus())};
        publishJoins();
        driverLog->deliveries.store(i + 1);
    }

  private:
    LRESULT onRecords(const COPYDATASTRUCT* data) noexcept {
        if (!data || data->dwData != kRecordCopyData || data->cbData % sizeof(RecordEntry) != 0) return FALSE;
        const auto* entries = static_cast<const RecordEntry*>(data->lpData);
        for (std::size_t i = 0; i < data->cbData / sizeof(RecordEntry); ++i) {
            RAWINPUT input{};
            input.header.dwType = entries[i].type;
            input.header.dwSize = entries[i].recordSize ? entries[i].recordSize : sizeof input;
            input.header.hDevice = PlayedInput::kDevice;
            input.data.mouse.usButtonFlags = entries[i].buttonFlags;
            input.data.mouse.usButtonData = entries[i].buttonData;
            char name[kRecordNameChars + 1] = {};
            std::memcpy(name, entries[i].deviceName, kRecordNameChars);
            played_.play(&input, name);
            TiltWindow::onMessage(WM_INPUT, RIM_INPUTSINK, reinterpret_cast<LPARAM>(PlayedInput::kRecord));
            played_.play(nullptr, "");
            publishJoins();
            driverLog->handled.fetch_add(1);
        }
        return TRUE;
    }

    // Holds the thread until the test lets it go, as a system that does not schedule it.
    static LRESULT onHold() noexcept {
        driverLog->release.store(0);
        driverLog->held.store(1);
        const DWORD deadline = GetTickCount() + 10000;
        while (driverLog->release.load() == 0 && static_cast<LONG>(deadline - GetTickCount()) > 0) Sleep(1);
        driverLog->held.store(0);
        return 0;
    }

    static LRESULT onReadRegistration() noexcept {
        RAWINPUTDEVICE devices[DriverLog::kMaxRegistrations] = {};
        UINT count = DriverLog::kMaxRegistrations;
        const UINT read = GetRegisteredRawInputDevices(devices, &count, sizeof(RAWINPUTDEVICE));
        if (read == static_cast<UINT>(-1)) return FALSE;
        for (UINT i = 0; i < read; ++i)
            driverLog->registration[i] = {devices[i].usUsagePage, devices[i].usUsage, devices[i].dwFlags,
                                          reinterpret_cast<std::uint64_t>(devices[i].hwndTarget)};
        driverLog->registrations.store(read);
        return TRUE;
    }

    // Reads the record a second time, as the system allows until default processing has run.
    static void logInput(HRAWINPUT handle) noexcept {
        RAWINPUT input{};
        UINT size = sizeof input;
        if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) ==
                static_cast<UINT>(-1) ||
            input.header.dwType != RIM_TYPEMOUSE)
            return;
        const std::uint32_t i = driverLog->records.load();
        if (i >= DriverLog::kMaxRecords) return;
        DriverLog::Record& record = driverLog->record[i];
        record.buttonFlags = input.data.mouse.usButtonFlags;
        record.buttonData = input.data.mouse.usButtonData;
        char name[kiv::win::kDeviceNameChars];
        const std::span<char> device = kiv::win::deviceNameOf(input.header.hDevice, name);
        const std::size_t n = std::min(device.size(), sizeof record.deviceName - 1);
        std::memcpy(record.deviceName, device.data(), n);
        record.deviceName[n] = '\0';
        driverLog->records.store(i + 1);
    }

    static void publishJoins() noexcept {
        driverLog->joins.store(countingView->joins.load());
        driverLog->leaves.store(countingView->leaves.load());
    }

    // Handed to the engine window before it is made: it is only read once messages arrive.
    PlayedInput played_;
};

std::unique_ptr<TiltWindow> makeDriverWindow(WindowView& view, TiltActions& actions) {
    kiv::win::testing::holdStartIfAsked();
    countingView = std::make_unique<CountingView>(view);
    return std::make_unique<DriverWindow>(*countingView, actions);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    kiv::win::testing::noteStartIfAsked();
    char name[64];
    driverLogName(GetCurrentProcessId(), name);
    if (!driverLog.create(name)) return 3;
    std::string_view line = commandLine ? commandLine : "";
    if (line == "--broken-window") {
        brokenWindow = true;
        line = {};
    }
    return runTiltProcess(line, &makeDriverWindow);
}
