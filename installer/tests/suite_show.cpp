// What ./kiv run shows of the installed product (tools/suite-run installs the installer of the product's
// own files and logs on first): which programs of the suite run, and from where; Wine's virtual mouse chosen
// on the Mice page of the options window by a real click, so that the real Nelvix.dll reports it attached
// and the panel shows its tray icon; a click on the icon opens the settings window; a real tilt of the wheel
// (X buttons 7 and 6) scrolls a window with a horizontal scroll bar sideways, and a real fast flick over
// Wine's Notepad starts a high-speed run, against the model kiv-sim runs for the flick as this program read
// it. Everything reaches the suite as X input through Wine's mouse. Screenshots go to the folder in
// KIV_SHOW_SCREENSHOTS.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/wine/real_wheel.h"
#include "exclude/tests/wine/mice_page.h"
#include "installed_suite.h"
#include "tilt/tests/wine/tilt_test_support.h"
#include "win/testing/list_view.h"
#include "win/testing/mice_value.h"
#include "win/testing/screenshot.h"

namespace {

using namespace kiv::installer::testing;
using kiv::engine::testing::FlickSettings;
using kiv::engine::testing::modelledRealFlick;
using kiv::engine::testing::WheelRecorder;
using kiv::win::testing::movePointerTo;
using kiv::win::testing::xdotool;

void save(HWND window, const wchar_t* name) {
    const std::filesystem::path file = std::filesystem::path(environment(L"KIV_SHOW_SCREENSHOTS")) / name;
    EXPECT_TRUE(kiv::win::testing::savePng(kiv::win::testing::captureWindow(window), file)) << narrow(file);
    std::printf("  screenshot %ls\n", file.c_str());
    std::fflush(stdout);
}

void say(const char* line) {
    std::printf("== %s\n", line);
    std::fflush(stdout);
}

// A left click of the X pointer at a point over a window of Wine's, as the user's mouse makes it.
bool xClickAt(POINT at) {
    return movePointerTo(at) && xdotool("click 1");
}

POINT centreOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The scrolls one tilt (an X button, 7 right or 6 left) brings a fixture window, once the system's own
// horizontal-wheel message has come and the tilt engine's three scrolls with it.
std::vector<kiv::tilt::testing::Event> tiltScrolls(kiv::tilt::testing::Fixture& fixture, int button) {
    std::vector<kiv::tilt::testing::Event> events;
    EXPECT_TRUE(xdotool("click " + std::to_string(button)));
    EXPECT_TRUE(waitUntil([&] {
        const auto more = fixture.settle();
        events.insert(events.end(), more.begin(), more.end());
        return kiv::tilt::testing::hasHorizontalWheel(events, button == 7 ? 120 : -120) &&
               kiv::tilt::testing::scrollsOf(events).size() >= 3;
    })) << "X button "
        << button << ": " << kiv::tilt::testing::describe(events);
    return kiv::tilt::testing::scrollsOf(events);
}

TEST(Show, TheInstalledProductWithWinesMouseChosen) {
    ASSERT_FALSE(environment(L"KIV_SHOW_SCREENSHOTS").empty()) << "KIV_SHOW_SCREENSHOTS is not set";
    ASSERT_TRUE(kiv::win::testing::xInputAvailable()) << "no X display for the mouse's input";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    WheelRecorder recorder;
    ASSERT_TRUE(recorder.ok());
    const auto pids = suiteRunning();
    ASSERT_TRUE(pids) << "the suite does not run from the installed folder";
    say("the programs of the suite, from where they run");
    for (const auto& [program, pid] : *pids)
        std::printf("  %-14ls %ls\n", program.c_str(), imageOf(pid).c_str());
    const HWND panel = windowsOf(kSuite[0]).front();
    EXPECT_EQ(trayIconCount(), 0) << "the panel shows its icon without a chosen mouse";
    say("no mouse of Kiv's own is attached (Wine has none): the panel's tray icon is hidden");

    {
        auto options = ChildProcess::start(narrow(installFolder() + L"\\KivExclude.exe"), "");
        ASSERT_TRUE(options);
        HWND window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (window = kiv::exclude::testing::visibleWindowOf(options.pid(), L"KivExclude")) != nullptr;
        })) << "the options window did not open";
        const HWND list = kiv::exclude::testing::openMicePage(window);
        ASSERT_NE(list, nullptr) << "the Mice page does not show its list";
        const kiv::win::testing::OtherListView mice(list);
        ASSERT_TRUE(mice);
        ASSERT_TRUE(waitUntil([&] { return mice.count() > 0; })) << "the Mice page shows no mouse";
        say("KivExclude.exe of the installed folder, the options window: its Mice page lists");
        for (int i = 0; i < mice.count(); ++i) std::printf("  \"%ls\"\n", mice.text(i).c_str());
        const int wine = mice.find(L"Wine HID mouse");
        ASSERT_GE(wine, 0) << "Wine's virtual mouse is not on the page";
        ASSERT_FALSE(mice.checked(wine)) << "it is chosen already";
        ASSERT_TRUE(xClickAt(kiv::exclude::testing::boxOf(mice, wine)));
        ASSERT_TRUE(waitUntil([] {
            return kiv::exclude::testing::miceValue() == std::wstring(L"VID_845E&PID_0001\0\0", 19);
        })) << "the click did not choose Wine's mouse";
        say("a click on \"Wine HID mouse\" chose it: Mice = VID_845E&PID_0001");
        waitUntil([] { return false; }, 300ms);  // the box paints its tick
        save(window, L"installed-KivExclude-mice.png");
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(options.waitExit(10s)) << "the options window did not close";
    }

    ASSERT_TRUE(waitUntil([] { return trayIconCount() == 1; }, 20s)) << "the panel showed no tray icon";
    say("Nelvix.dll reports the chosen mouse attached: the panel's tray icon is shown");
    const HWND icon = trayIconWindow();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(xClickAt(centreOf(icon)));
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(panel) != FALSE; })) << "a click on the icon";
    waitUntil([] { return false; }, 500ms);  // the window paints
    say("a click on the tray icon opened the settings window");
    save(panel, L"installed-KivPanel-settings.png");
    PostMessageW(panel, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(panel); }));

    // The panel wrote its settings when the mouse came; the engine runs on them.
    const auto setting = [](const wchar_t* name, DWORD byDefault) {
        return static_cast<std::uint32_t>(readDword(kSettingsKey, name).value_or(byDefault));
    };
    const FlickSettings settings{setting(L"Threshold", 0), setting(L"Speed", 3), setting(L"Stop", 4)};
    const long lines = linesPerNotch();
    ASSERT_GT(lines, 0);
    // A window with a horizontal scroll bar, in a program of its own (the tilt tests' fixture), whose focus
    // window the tilt engine scrolls; Notepad's text is an edit box, which it leaves to the system's own
    // horizontal-wheel message.
    {
        kiv::tilt::testing::Fixture fixture;
        ASSERT_TRUE(fixture.start());
        const HWND grid = kiv::tilt::testing::stageUnderPointer(fixture, "KivGrid", WS_HSCROLL);
        ASSERT_NE(grid, nullptr) << "the fixture's window is not under the pointer";
        struct Tilt {
            int button;
            WPARAM code;
            const char* way;
        };
        for (const auto& [button, code, way] :
             {Tilt{7, SB_LINERIGHT, "right"}, Tilt{6, SB_LINELEFT, "left"}}) {
            const auto scrolls = tiltScrolls(fixture, button);
            EXPECT_EQ(scrolls, kiv::tilt::testing::times(3, {kiv::tilt::testing::scroll(grid, code)}))
                << kiv::tilt::testing::describe(scrolls);
            std::printf(
                "== a tilt to the %s (X button %d) over a window with a horizontal scroll bar "
                "(KivTiltFixture): KivTilt scrolled it %d lines to the %s\n",
                way, button, static_cast<int>(scrolls.size()), way);
        }
        fixture.stop();
    }

    NotepadText notepad(20000);
    ASSERT_TRUE(notepad.ok());
    const HWND notepadWindow = windowOfProcess(notepad.pid(), L"Notepad");
    ASSERT_TRUE(kiv::win::testing::focusForXInput(notepadWindow));
    // Three clicks 8 ms apart from xflick, as a mouse that reports 125 times a second sends a quick turn:
    // well inside the 28 ms that the panel's default Threshold gives a three-notch burst.
    const auto flick = modelledRealFlick(
        recorder, KIV_XFLICK, [&] { return notepad.firstLine(); }, lines, settings, 8000);
    ASSERT_TRUE(flick) << "no flick arrived as one fast burst";
    EXPECT_EQ(flick->reports.back().name.substr(0, 26), "\\\\?\\HID#VID_845E&PID_0001#");
    const auto& at = flick->reports;
    const long scrolled = notepad.firstLine();
    const auto& sent = flick->clicks.sentUs;
    std::printf(
        "== a fast flick down over Notepad, Speed %u: three X wheel clicks from xflick, sent %.1f and %.1f "
        "ms\n"
        "  apart (stamped %u and %u ms apart); Notepad scrolled %ld lines: the three turns and a high-speed\n"
        "  run of %ld notches; kiv-sim's model of the clicks as sent and stamped gives %lld (%+.1f%%)\n",
        settings.speed, static_cast<double>(sent[1] - sent[0]) / 1000.0,
        static_cast<double>(sent[2] - sent[1]) / 1000.0, at[1].stampMs - at[0].stampMs,
        at[2].stampMs - at[1].stampMs, scrolled, flick->runNotches, static_cast<long long>(*flick->modelled),
        100.0 * static_cast<double>(flick->runNotches - *flick->modelled) /
            static_cast<double>(*flick->modelled));
    std::fflush(stdout);
    EXPECT_GT(flick->runNotches, 0) << "the flick started no high-speed run";
    // The system stamps the clicks on a grid of 1 ms: the model's launch is as much off as 1 ms is of the
    // flick's 16.
    EXPECT_NEAR(static_cast<double>(flick->runNotches), static_cast<double>(*flick->modelled),
                0.15 * static_cast<double>(*flick->modelled));
    save(notepadWindow, L"installed-Notepad-after-the-flick.png");
    CoUninitialize();
}

}  // namespace
