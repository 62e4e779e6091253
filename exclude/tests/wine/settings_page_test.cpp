// The options window's settings page by the keyboard alone, as a user who does not use the mouse works it:
// real X key events (xdotool) while the window has the focus. The change is checked in the settings key, in
// the engine (the replay driver, which is KivScroll's settings watcher with a way to ask it) and in the
// panel's window at its next show.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/tests/wine/replay_fixture.h"
#include "mice_page.h"
#include "panel/tests/wine/panel_fixture.h"
#include "win/testing/child_process.h"
#include "win/testing/x_input.h"

using namespace kiv::panel::testing;
using kiv::engine::replay::kQueryEnabled;
using kiv::engine::replay::kQueryStop;
using kiv::engine::testing::findEngine;
using kiv::engine::testing::queryDriver;
using kiv::engine::testing::quitEngine;
using kiv::engine::testing::waitForSettingsWatcher;
using kiv::exclude::testing::controlOf;
using kiv::exclude::testing::visibleWindowOf;
using kiv::win::testing::ChildProcess;
using kiv::win::testing::focusForXInput;
using kiv::win::testing::runToEnd;
using kiv::win::testing::siblingProgram;
using kiv::win::testing::xdotool;
using kiv::win::testing::xInputAvailable;

namespace {

constexpr int kStopSlider = 1112;    // the settings page's third trackbar
constexpr int kProgramsList = 1002;  // the programs page's list

class SettingsByKeyboardTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        quitEngine();
    }
    void TearDown() override {
        if (options_.running()) {
            if (HWND window = visibleWindowOf(options_.pid(), L"KivExclude"))
                PostMessageW(window, WM_CLOSE, 0, 0);
            options_.waitExit(10s);
        }
        if (engine_.running()) {
            runToEnd(siblingProgram("KivScroll.exe"), "/q");
            engine_.waitExit(10s);
        }
        PanelTest::TearDown();
    }

    ChildProcess engine_;
    ChildProcess options_;
};

TEST_F(SettingsByKeyboardTest, AChangeByKeyReachesTheEngineAndThePanelShowsItAtItsNextShow) {
    if (!xInputAvailable()) GTEST_SKIP() << "no X display to type on";
    // The panel's first show writes the defaults; then it is hidden again.
    start();
    clickTray({700, 700});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    ASSERT_TRUE(waitUntil([] { return readSetting(L"Stop") == 4u; }));
    EXPECT_EQ(sliderPosition(2), 4);
    deliver(WM_CLOSE);
    ASSERT_FALSE(IsWindowVisible(window_));

    engine_ = ChildProcess::start(siblingProgram("KivScrollReplay.exe"), "");
    ASSERT_TRUE(engine_);
    HWND engine = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (engine = findEngine()) != nullptr; })) << "no engine window";
    ASSERT_TRUE(waitForSettingsWatcher(engine));
    EXPECT_EQ(queryDriver(engine, kQueryStop), 4);
    EXPECT_EQ(queryDriver(engine, kQueryEnabled), 1);

    options_ = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
    ASSERT_TRUE(options_);
    HWND options = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (options = visibleWindowOf(options_.pid(), L"KivExclude")) != nullptr; }));
    ASSERT_TRUE(focusForXInput(options));

    // The window opens with the focus on its tabs: the arrow key turns to "Settings".
    ASSERT_TRUE(xdotool("key --delay 50 Right"));
    const HWND stop = controlOf(options, kStopSlider);
    ASSERT_TRUE(waitUntil([&] { return stop && IsWindowVisible(stop); }))
        << "the settings page did not come up";
    // The switch, the start sensitivity, the speed, the stop sensitivity: one step up.
    ASSERT_TRUE(xdotool("key --delay 50 Tab Tab Tab Tab Right"));
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Stop") == 5u; }))
        << "Stop is " << readSetting(L"Stop").value_or(99);
    EXPECT_TRUE(waitUntil([&] { return queryDriver(engine, kQueryStop) == 5; }));
    EXPECT_EQ(readSetting(L"Threshold"), 0u);
    EXPECT_EQ(readSetting(L"Speed"), 3u);

    // Ctrl+Tab turns on to the mice (neither the programs nor the settings in view), Ctrl+Shift+Tab back to
    // the settings, where the focus lands on the switch: off with the space bar.
    const HWND list = controlOf(options, kProgramsList);
    ASSERT_TRUE(xdotool("key --delay 50 ctrl+Tab"));
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(list) && !IsWindowVisible(stop); }))
        << "Ctrl+Tab did not turn the page";
    ASSERT_TRUE(xdotool("key --delay 50 ctrl+shift+Tab space"));
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Enabled") == 0u; }));
    EXPECT_TRUE(waitUntil([&] { return queryDriver(engine, kQueryEnabled) == 0; }));
    // The page greys its settings right after its write, which the engine may have read already.
    EXPECT_TRUE(waitUntil([&] { return !IsWindowEnabled(stop); })) << "the settings grey out with the switch";

    // The panel's window loads what the page wrote when it shows again.
    clickTray({700, 700});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    EXPECT_TRUE(waitUntil([&] { return sliderPosition(2) == 5; })) << "the panel shows " << sliderPosition(2);
    EXPECT_FALSE(IsWindowEnabled(slider(0))) << "the panel shows the switch on";
}

}  // namespace
