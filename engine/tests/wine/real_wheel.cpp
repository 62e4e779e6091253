/*
 * Measures a real wheel flick twice: by how far a window's text scrolled, and by what the scroll
 * engine's core makes of the same clicks. Raw input messages reach a hidden window, whose
 * procedure hands them to the current recorder, which appends wheel reports to a growing list. A
 * flick remembers the list's length and the text's first line, sends the clicks, and pumps
 * messages until three new reports are in and the text rests. Those reports, with corrected times,
 * then go through a fresh core, so no state carries over from one flick to the next.
 */
#include "real_wheel.h"

#include <gtest/gtest.h>

#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"
#include "replay_fixture.h"
#include "test_support.h"
#include "win/testing/mice_value.h"
#include "win/testing/x_input.h"

namespace kiv::engine::testing {

namespace {

// The one recorder of the process; its window's procedure hands the reports to it.
WheelRecorder* currentRecorder = nullptr;

// A hand moves the mouse before it flicks the wheel: a few pixels there and back, 4 ms apart, as the mouse
// reports it. Its reports are readings of the message clock for the engine, as any user's are.
constexpr char kHandMoves[] = "mousemove_relative -- 4 0 sleep 0.004 mousemove_relative -- -4 0";

}  // namespace

WheelRecorder::WheelRecorder() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WheelRecorder::procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KivTestWheelRecorder";
    // The class is not unregistered, so for a later recorder in the same process this call fails
    // and the window is made from the class already there.
    RegisterClassExA(&wc);
    currentRecorder = this;
    window_ =
        CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // A message-only window cannot have the focus; RIDEV_INPUTSINK delivers the input regardless,
    // and it needs the target window named here.
    const RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, window_};
    registered_ = window_ && RegisterRawInputDevices(&mouse, 1, sizeof mouse);
}

WheelRecorder::~WheelRecorder() {
    if (window_) DestroyWindow(window_);
    currentRecorder = nullptr;
}

LRESULT CALLBACK WheelRecorder::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INPUT && currentRecorder) currentRecorder->onInput(reinterpret_cast<HRAWINPUT>(lp));
    // WM_INPUT goes on to the default procedure too, which does the system's cleanup for it.
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void WheelRecorder::onInput(HRAWINPUT handle) {
    // Read first, so that the calls below do not add to the time of reading.
    const std::int64_t atUs = counterMicros();
    RAWINPUT input{};
    UINT size = sizeof input;
    if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == UINT(-1)) return;
    // The flags must equal the wheel flag exactly: motion, and a wheel turn reported together with
    // a button, are left out.
    if (input.header.dwType != RIM_TYPEMOUSE || input.data.mouse.usButtonFlags != RI_MOUSE_WHEEL) return;
    char name[256]{};
    UINT length = sizeof name;
    GetRawInputDeviceInfoA(input.header.hDevice, RIDI_DEVICENAME, name, &length);
    // GetMessageTime belongs to the message being dispatched, so it has to be asked here. The
    // unsigned button data holds a signed turn: 0xFF88 becomes -120.
    reports_.push_back({atUs, static_cast<std::uint32_t>(GetMessageTime()),
                        static_cast<std::int16_t>(input.data.mouse.usButtonData), name});
}

std::optional<RealFlick> realFlick(WheelRecorder& recorder, const std::string& xflick,
                                   const std::function<long()>& firstLine, long linesPerNotch,
                                   const FlickSettings& settings, std::int64_t spacingUs) {
    // Both starting points are taken before any input is sent, so earlier flicks do not count.
    const long linesBefore = firstLine();
    const std::size_t before = recorder.reports().size();
    if (!win::testing::xdotool(kHandMoves)) return std::nullopt;
    RealFlick result;
    result.clicks = runXflick(
        xflick, "--button 5 --clicks 3 --spacing-us " + std::to_string(spacingUs) + " --delay-us 20000", 3,
        10s);
    if (!result.clicks.error.empty()) {
        ADD_FAILURE() << "xflick: " << result.clicks.error;
        return std::nullopt;
    }
    if (!waitUntil([&] { return recorder.reports().size() >= before + 3; })) {
        DWORD foreground = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &foreground);
        std::fprintf(stderr,
                     "a flick's clicks did not arrive: %zu of 3 read in 10 s; the foreground window is "
                     "process %lu's\n",
                     recorder.reports().size() - before, foreground);
        return std::nullopt;
    }
    // The text stands still: the same line for half a second, well past a run's longest pause.
    long last = -1;
    std::int64_t sameSinceUs = counterMicros();
    if (!waitUntil(
            [&] {
                const long now = firstLine();
                if (now != last) {
                    last = now;
                    sameSinceUs = counterMicros();
                }
                return counterMicros() - sameSinceUs > 500000;
            },
            30s))
        return std::nullopt;
    result.runNotches = (last - linesBefore) / linesPerNotch - 3;
    // Copied only now, so a surplus report that came while the text settled is included and fails
    // the count below, leaving the flick without a model.
    result.reports.assign(recorder.reports().begin() + static_cast<std::ptrdiff_t>(before),
                          recorder.reports().end());
    if (result.reports.size() != 3) return result;
    std::vector<std::uint32_t> stamps;
    for (const auto& report : result.reports) stamps.push_back(report.stampMs);
    std::vector<std::int64_t> reads;
    for (const auto& report : result.reports) reads.push_back(report.atUs);
    const std::vector<std::int64_t> atUs = stampedClicks(sendsNoLaterThanReads(result.clicks, reads), stamps);
    ScrollEngine core;
    core.listedMice().replace({win::testing::kWineMouseId});
    core.applyLoadedSettings(
        {.threshold = settings.threshold, .speed = settings.speed, .stop = settings.stop, .enabled = 1});
    // Only the distances between clicks are kept, on a clock where the first is at 1000000: clicks
    // 8000 us apart become 1000000, 1008000 and 1016000.
    for (std::size_t i = 0; i < result.reports.size(); ++i) {
        std::string name = result.reports[i].name;
        (void)core.onMouseReport(name, {RI_MOUSE_WHEEL, result.reports[i].delta, 0, 0},
                                 atUs[i] - atUs[0] + 1000000);
    }
    // Called directly, as no timer runs here; it evaluates the burst just fed in.
    const BurstEvaluation evaluation = core.onQuietTimer();
    if (evaluation.run) {
        ExactBeatRun beat(evaluation.run->startUs + 20000, core.parameters().speedFactor());
        result.modelled = runMomentum(*evaluation.run, beat).notches;
    }
    return result;
}

std::optional<RealFlick> modelledRealFlick(WheelRecorder& recorder, const std::string& xflick,
                                           const std::function<long()>& firstLine, long linesPerNotch,
                                           const FlickSettings& settings, std::int64_t spacingUs) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto flick = realFlick(recorder, xflick, firstLine, linesPerNotch, settings, spacingUs);
        // A flick that failed outright ends the attempts; only one that came through without a
        // modelled run is made again.
        if (!flick) return std::nullopt;
        if (flick->modelled) return flick;
    }
    return std::nullopt;
}

}  // namespace kiv::engine::testing
