// The product engine, KivScroll.exe, with Wine's virtual mouse on the user's "Mice" list: real X wheel
// clicks over Notepad, at exact times from xflick (the native build's tools/xflick), become raw input of that
// mouse, which the engine serves only while it is listed. The model of each flick is the core on the clicks'
// times as xflick sent them, each put later by as much as the system stamped it later than its 1 ms grid
// allows (this test reads the stamps from the same mouse: raw input reaches every window that asked for it),
// run on an exact beat from 20 ms after the last report, as kiv-sim models a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"
#include "installer/tests/installed_suite.h"
#include "test_support.h"
#include "win/testing/mice_value.h"
#include "win/testing/x_input.h"
#include "xflick_record.h"

using namespace kiv::engine;
using namespace kiv::engine::testing;
using kiv::installer::testing::linesPerNotch;
using kiv::installer::testing::NotepadText;
using kiv::win::testing::kWineMouseId;
using kiv::win::testing::writeMiceValue;
using kiv::win::testing::xdotool;

namespace {

constexpr std::uint32_t kThreshold = 7, kSpeed = 3, kStop = 4;
// Three clicks of the wheel-down button, 8 ms apart: a flick of a 125 Hz mouse.
constexpr char kFlickDown[] = "--button 5 --clicks 3 --spacing-us 8000 --delay-us 20000";
// A hand moves the mouse before it flicks the wheel: a few pixels there and back, 4 ms apart, as the mouse
// reports it. Its reports are readings of the message clock for the engine, as any user's are.
constexpr char kHandMoves[] = "mousemove_relative -- 4 0 sleep 0.004 mousemove_relative -- -4 0";

// The wheel reports of Wine's mouse as this process reads them, on its own hidden window; the test's waits
// pump its messages.
class WheelRecorder {
  public:
    struct Report {
        std::uint32_t messageMs;  // the report's message time
        std::int16_t delta;
        std::string name;
    };

    WheelRecorder() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WheelRecorder::procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KivTestWheelRecorder";
        RegisterClassExA(&wc);
        current_ = this;
        window_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                  nullptr);
        const RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, window_};
        registered_ = window_ && RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    }
    ~WheelRecorder() {
        if (window_) DestroyWindow(window_);
        current_ = nullptr;
    }
    bool ok() const { return registered_; }
    const std::vector<Report>& reports() const { return reports_; }

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_INPUT && current_) current_->onInput(reinterpret_cast<HRAWINPUT>(lp));
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    void onInput(HRAWINPUT handle) {
        RAWINPUT input{};
        UINT size = sizeof input;
        if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == UINT(-1)) return;
        if (input.header.dwType != RIM_TYPEMOUSE || input.data.mouse.usButtonFlags != RI_MOUSE_WHEEL) return;
        char name[256]{};
        UINT length = sizeof name;
        GetRawInputDeviceInfoA(input.header.hDevice, RIDI_DEVICENAME, name, &length);
        reports_.push_back({static_cast<std::uint32_t>(GetMessageTime()),
                            static_cast<std::int16_t>(input.data.mouse.usButtonData), name});
    }

    // The one recorder of the test program; its window's procedure hands the reports to it.
    static inline WheelRecorder* current_ = nullptr;
    HWND window_ = nullptr;
    bool registered_ = false;
    std::vector<Report> reports_;
};

class ListedMouseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        quitEngine();
        writeSettings(1, kThreshold, kSpeed, kStop);
        ASSERT_TRUE(writeExcluded({}));
        ASSERT_TRUE(recorder_.ok());
        ASSERT_TRUE(GetFileAttributesA(throughDriveZ(KIV_XFLICK).c_str()) != INVALID_FILE_ATTRIBUTES)
            << KIV_XFLICK << " is missing: build the native preset";
        lines_ = linesPerNotch();
        ASSERT_GT(lines_, 0);
    }
    void TearDown() override {
        quitEngine();
        EXPECT_TRUE(writeMiceValue({}));
    }

    ChildProcess startEngine() {
        auto engine = ChildProcess::start(siblingProgram("KivScroll.exe"), "");
        EXPECT_TRUE(engine);
        EXPECT_TRUE(waitUntil([] { return findEngine() != nullptr; })) << "the engine window did not appear";
        return engine;
    }

    // What one flick over Notepad did: the notches it scrolled beyond the three real turns once Notepad
    // stood still, and the model's notches for the reports read (nothing where they were not one fast
    // burst, or the model starts no run).
    struct Flick {
        long runNotches = 0;
        std::optional<std::int64_t> modelled;
    };
    std::optional<Flick> flick(NotepadText& notepad) {
        const long linesBefore = notepad.firstLine();
        const std::size_t before = recorder_.reports().size();
        if (!xdotool(kHandMoves)) return std::nullopt;
        const Clicks clicks = runXflick(KIV_XFLICK, kFlickDown, 3, 10s);
        if (!clicks.error.empty()) {
            ADD_FAILURE() << "xflick: " << clicks.error;
            return std::nullopt;
        }
        if (!waitUntil([&] { return recorder_.reports().size() >= before + 3; })) return std::nullopt;
        // Notepad stands still: the same line for half a second, well past a run's longest pause.
        long last = -1;
        std::int64_t sameSinceUs = counterMicros();
        if (!waitUntil(
                [&] {
                    const long now = notepad.firstLine();
                    if (now != last) {
                        last = now;
                        sameSinceUs = counterMicros();
                    }
                    return counterMicros() - sameSinceUs > 500000;
                },
                30s))
            return std::nullopt;
        Flick result;
        result.runNotches = (last - linesBefore) / lines_ - 3;
        const std::vector<WheelRecorder::Report> wheel(
            recorder_.reports().begin() + static_cast<std::ptrdiff_t>(before), recorder_.reports().end());
        if (wheel.size() != 3) return result;
        std::vector<std::uint32_t> stamps;
        for (const auto& report : wheel) stamps.push_back(report.messageMs);
        const std::vector<std::int64_t> atUs = stampedClicks(clicks.sentUs, stamps);
        ScrollEngine core;
        core.listedMice().replace({kWineMouseId});
        core.applyLoadedSettings({.threshold = kThreshold, .speed = kSpeed, .stop = kStop, .enabled = 1});
        for (std::size_t i = 0; i < wheel.size(); ++i) {
            std::string name = wheel[i].name;
            (void)core.onMouseReport(name, {RI_MOUSE_WHEEL, wheel[i].delta, 0, 0},
                                     atUs[i] - atUs[0] + 1000000);
        }
        const BurstEvaluation evaluation = core.onQuietTimer();
        if (evaluation.run) {
            ExactBeatRun beat(evaluation.run->startUs + 20000, core.parameters().speedFactor());
            result.modelled = runMomentum(*evaluation.run, beat).notches;
        }
        return result;
    }

    // Flicks until one is modelled as a run, three times at most (a loaded machine may hold X's clicks up on
    // their way through Wine, and they are no fast burst any more).
    std::optional<Flick> modelledFlick(NotepadText& notepad) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto f = flick(notepad);
            if (!f) return std::nullopt;
            if (f->modelled) return f;
        }
        return std::nullopt;
    }

    WheelRecorder recorder_;
    long lines_ = 0;
};

TEST_F(ListedMouseTest, AListedMouseFlicksARunAndAnUnlistedOneOnlyItsTurns) {
    ASSERT_TRUE(writeMiceValue({"vid_1532&pid_0084", kWineMouseId}));
    NotepadText notepad(20000);
    ASSERT_TRUE(notepad.ok());
    auto engine = startEngine();
    ASSERT_TRUE(kiv::win::testing::focusForXInput(GetForegroundWindow()));

    // Listed from the start: the run of the model, within 10%.
    const auto listed = modelledFlick(notepad);
    ASSERT_TRUE(listed) << "no flick arrived as one fast burst";
    EXPECT_EQ(recorder_.reports().back().name.substr(0, 26), "\\\\?\\HID#VID_845E&PID_0001#");
    EXPECT_GT(listed->runNotches, 0) << "the listed mouse's flick started no run";
    std::printf("listed: the run scrolled %ld notches, the model gives %lld\n", listed->runNotches,
                static_cast<long long>(*listed->modelled));
    EXPECT_NEAR(static_cast<double>(listed->runNotches), static_cast<double>(*listed->modelled),
                0.1 * static_cast<double>(*listed->modelled));

    // Taken off the list while the engine runs: once the engine has followed, a fast flick scrolls only its
    // own three turns, as without the engine.
    ASSERT_TRUE(writeMiceValue({}));
    std::optional<Flick> unlisted;
    ASSERT_TRUE(waitUntil(
        [&] {
            unlisted = modelledFlick(notepad);
            return unlisted && unlisted->runNotches == 0;
        },
        60s))
        << "the engine kept serving the mouse after it left the list";
    unlisted = modelledFlick(notepad);
    ASSERT_TRUE(unlisted);
    EXPECT_EQ(unlisted->runNotches, 0) << "an unlisted mouse's fast flick started a run";
    EXPECT_GT(*unlisted->modelled, 0) << "the flick was fast enough for a run of a listed mouse";

    // Listed again: runs again.
    ASSERT_TRUE(writeMiceValue({kWineMouseId}));
    std::optional<Flick> again;
    EXPECT_TRUE(waitUntil(
        [&] {
            again = modelledFlick(notepad);
            return again && again->runNotches > 0;
        },
        60s))
        << "the engine did not follow the list";
    EXPECT_EQ(runToEnd(siblingProgram("KivScroll.exe"), "/q"), DWORD{0});
    EXPECT_EQ(engine.waitExit(), DWORD{0});
}

}  // namespace
