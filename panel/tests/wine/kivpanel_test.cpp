// KivPanel as a program: real messages to its window, the real registry, real input at screen positions.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <fstream>
#include <iterator>
#include <string>

#include "panel_fixture.h"
#include "win/testing/x_input.h"
#include "win/window_base.h"

using namespace kiv::panel::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The outside program's window that "/r" notifies; it records what it receives.
class NotifyTarget : public kiv::win::WindowBase {
  public:
    int notifications = 0;

    NotifyTarget() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &WindowBase::procedureW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TUSBOptdeck";
        RegisterClassExW(&windowClass);
        createW(0, L"TUSBOptdeck", L"Optdeck", WS_OVERLAPPED, 0, 0, 50, 50);
    }

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        if (msg == 0x0511 && wp == 0 && lp == 0) ++notifications;
        return defaultProcedure(msg, wp, lp);
    }
};

TEST_F(PanelTest, StartsHiddenRegisteredWithTheLibraryAndASecondStartChangesNothing) {
    NotifyTarget target;
    start(L"/r");
    EXPECT_TRUE(waitUntil([&] { return target.notifications == 1; }));
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_EQ(trayIconCount(), 0);
    const auto registration = recordedRegistration();
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->count, 1u);
    EXPECT_EQ(registration->vendorId, 0x0B7Cu);
    EXPECT_EQ(registration->productId, 0x4E31u);
    EXPECT_EQ(registration->usagePage, 0x000Cu);
    EXPECT_EQ(registration->usage, 0x0001u);
    EXPECT_EQ(registration->process, panel_.id);

    // A second start, with and without "/r": exit code 0, the first panel untouched, one more notification.
    for (const wchar_t* arguments : {L"", L"/r", L"/R"}) {
        forgetRegistration();
        PanelProcess second = startPanel(folder_, arguments);
        EXPECT_EQ(exitCodeOf(second, 20s), std::optional<DWORD>(0)) << arguments;
        EXPECT_FALSE(recordedRegistration()) << "the second start registered a window";
    }
    // The second starts have ended, so whatever they posted is queued here: one pass takes it all.
    EXPECT_TRUE(waitUntil([&] { return target.notifications >= 2; }));
    EXPECT_EQ(target.notifications, 2);
    EXPECT_EQ(FindWindowW(L"TKivUSBOptdeck", L"Optdeck"), window_);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_FALSE(settingNames().size()) << "nothing is read or written at start";
}

TEST_F(PanelTest, ReadyReportsLoadOnceASecondAfterTheLatestAndTheFirstLoadWritesTheDefaultsInOrder) {
    start();
    const auto first = Clock::now();
    post(0x0600);
    waitUntil([] { return false; }, 500ms);
    const auto second = Clock::now();
    post(0x0600);
    ASSERT_TRUE(waitUntil([] { return readSetting(L"Stop").has_value(); }));
    const auto loaded = Clock::now();
    EXPECT_GE(loaded - first, 1450ms);
    EXPECT_GE(loaded - second, 950ms);
    // Their order is checked on the host: the registry here lists values by name.
    EXPECT_EQ(readSetting(L"Enabled"), 1u);
    EXPECT_EQ(readSetting(L"Threshold"), 0u);
    EXPECT_EQ(readSetting(L"Speed"), 3u);
    EXPECT_EQ(readSetting(L"Stop"), 4u);
    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 1; }));
    EXPECT_FALSE(IsWindowVisible(window_)) << "the window shows only for a tray click";

    // Once: a second load would move bar2 to 0 and write it.
    writeSetting(L"Speed", 0xFFFFFFFF);
    waitUntil([] { return false; }, 1500ms);
    EXPECT_EQ(readSetting(L"Speed"), 0xFFFFFFFFu);

    // Not ready: the icon goes.
    post(0x0700);
    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 0; }));
}

// The shell announces a fresh start with the broadcast "TaskbarCreated": an icon it lost comes back, one it
// still has stays the panel's to remove; and the icon goes with the program.
TEST_F(PanelTest, TheTrayIconOutlivesAShellRestartAndGoesWithTheProgram) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    start();
    post(0x0600);
    ASSERT_TRUE(waitUntil([] { return trayIconCount() == 1; }));
    // The tip the shell shows for the icon.
    EXPECT_EQ(trayTip(), std::optional<std::wstring>(L"高速スクロール機能"));

    // A broadcast while the shell still has the icon (anyone may send it): one icon, and not-ready removes
    // it.
    post(taskbarCreated);
    EXPECT_EQ(trayIconCount(), 1);
    post(0x0700);
    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 0; })) << "the icon stayed after not-ready";

    // A shell that lost the icon: it comes back with the broadcast.
    post(0x0600);
    ASSERT_TRUE(waitUntil([] { return trayIconCount() == 1; }));
    NOTIFYICONDATAW lost{};
    lost.cbSize = sizeof lost;
    lost.hWnd = window_;
    lost.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &lost));
    ASSERT_TRUE(waitUntil([] { return trayIconCount() == 0; }));
    post(taskbarCreated);
    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 1; }));
    EXPECT_EQ(trayTip(), std::optional<std::wstring>(L"高速スクロール機能")) << "added again";

    // The end of the program, as at the end of the session: no icon is left behind.
    PostMessageW(window_, WM_QUIT, 0, 0);
    ASSERT_TRUE(exitCodeOf(panel_, 10s));
    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 0; }));
    panel_ = {};
}

TEST_F(PanelTest, NotReadySoonAfterReadyShowsNothingAndLoadsNothing) {
    start();
    post(0x0600);
    waitUntil([] { return false; }, 300ms);
    post(0x0700);
    waitUntil([] { return false; }, 1500ms);
    EXPECT_TRUE(settingNames().empty());
    EXPECT_EQ(trayIconCount(), 0);
    for (UINT ignored : {0x0401u, 0x0402u, 0x0511u, 0x0800u}) EXPECT_EQ(deliver(ignored, 1, 2), 0);
    EXPECT_TRUE(settingNames().empty());
    EXPECT_FALSE(IsWindowVisible(window_));
}

TEST_F(PanelTest, StoredValuesAreClampedIntoTheSlidersAndWrittenBack) {
    writeSetting(L"Enabled", 1);
    writeSetting(L"Threshold", 9);
    writeSetting(L"Speed", 0xFFFFFFFF);
    writeSetting(L"Stop", 6);
    start();
    deliver(WM_POWERBROADCAST, 7);  // resume from suspend
    EXPECT_EQ(readSetting(L"Threshold"), 7u);
    EXPECT_EQ(readSetting(L"Speed"), 0u);
    EXPECT_EQ(readSetting(L"Stop"), 6u);
    EXPECT_EQ(sliderPosition(0), 7);
    EXPECT_EQ(sliderPosition(1), 0);
    EXPECT_EQ(sliderPosition(2), 6);

    // bar1 already at 7: a stored 9 stays as it is.
    writeSetting(L"Threshold", 9);
    deliver(WM_POWERBROADCAST, 7);
    EXPECT_EQ(readSetting(L"Threshold"), 9u);
    // Suspend and automatic resume load nothing.
    writeSetting(L"Stop", 2);
    deliver(WM_POWERBROADCAST, 4);
    deliver(WM_POWERBROADCAST, 18);
    EXPECT_EQ(sliderPosition(2), 6);
}

TEST_F(PanelTest, AMissingValueStopsTheLoadWithTheRegistryErrorInTheErrorBox) {
    writeSetting(L"Enabled", 0);
    writeSetting(L"Threshold", 5);
    writeSetting(L"Speed", 5);
    start();
    deliver(WM_POWERBROADCAST, 7);
    HWND box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = errorBoxOf(panel_.id)) != nullptr; }));
    wchar_t caption[64] = {};
    GetWindowTextW(box, caption, 64);
    EXPECT_STREQ(caption, L"KivPanel");
    EXPECT_EQ(boxText(box), L"Failed to get data for 'Stop'");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitUntil([&] { return errorBoxOf(panel_.id) == nullptr; }));
    EXPECT_EQ(sliderPosition(0), 0);
    EXPECT_EQ(readSetting(L"Threshold"), 5u);
    EXPECT_FALSE(IsWindowEnabled(slider(0))) << "the switch state was applied before the error";

    // The device-ready path drops the same error without a box.
    post(0x0600);
    ASSERT_TRUE(waitUntil([] { return trayIconCount() == 1; }));
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(errorBoxOf(panel_.id), nullptr);

    // A value of another type.
    writeStringSetting(L"Stop", L"4");
    deliver(WM_POWERBROADCAST, 7);
    ASSERT_TRUE(waitUntil([&] { return (box = errorBoxOf(panel_.id)) != nullptr; }));
    EXPECT_EQ(boxText(box), L"Invalid data type for 'Stop'");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitUntil([&] { return errorBoxOf(panel_.id) == nullptr; }));
}

TEST_F(PanelTest, ALoadWhileTheSessionIsLockedTouchesNothing) {
    writeSetting(L"Enabled", 1);
    writeSetting(L"Threshold", 9);
    writeSetting(L"Speed", 3);
    writeSetting(L"Stop", 4);
    start();
    deliver(WM_WTSSESSION_CHANGE, 7);  // lock
    deliver(WM_POWERBROADCAST, 7);
    deliver(WM_WTSSESSION_CHANGE, 6);  // log-off: still locked
    deliver(WM_POWERBROADCAST, 7);
    EXPECT_EQ(readSetting(L"Threshold"), 9u);
    deliver(WM_WTSSESSION_CHANGE, 8);  // unlock: loads nothing by itself
    EXPECT_EQ(readSetting(L"Threshold"), 9u);
    deliver(WM_POWERBROADCAST, 7);
    EXPECT_EQ(readSetting(L"Threshold"), 7u);
}

TEST_F(PanelTest, ACloseRequestHidesTheWindowAndIsRefusedButTheSessionMayEnd) {
    start();
    clickTray({900, 900});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    deliver(WM_CLOSE);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(deliver(WM_QUERYENDSESSION), TRUE);
    EXPECT_EQ(deliver(WM_ENDSESSION, TRUE), 0);
}

TEST_F(PanelTest, ATrayClickShowsTheWindowBesideTheCursorAndLoads) {
    writeSetting(L"Enabled", 1);
    writeSetting(L"Threshold", 2);
    writeSetting(L"Speed", 3);
    writeSetting(L"Stop", 4);
    start();
    clickTray({1200, 1000});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    RECT frame{};
    GetWindowRect(window_, &frame);
    // 1280 x 1024 screen: flush with the right edge, bottom at the cursor.
    EXPECT_EQ(frame.right, 1280);
    EXPECT_EQ(frame.bottom, 1000);
    EXPECT_EQ(frame.right - frame.left, 395);
    EXPECT_EQ(frame.bottom - frame.top, 313);
    EXPECT_EQ(sliderPosition(0), 2);
    EXPECT_TRUE(GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // A middle click alone does nothing; a right click shows it on the release.
    deliver(WM_CLOSE);
    post(WM_APP + 1, 0, MAKELPARAM(WM_MBUTTONDOWN, 1));
    post(WM_APP + 1, 0, MAKELPARAM(WM_MBUTTONUP, 1));
    EXPECT_FALSE(IsWindowVisible(window_));
    SetCursorPos(100, 900);
    post(WM_APP + 1, 0, MAKELPARAM(WM_RBUTTONDOWN, 1));
    EXPECT_FALSE(IsWindowVisible(window_));
    post(WM_APP + 1, 0, MAKELPARAM(WM_RBUTTONUP, 1));
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    GetWindowRect(window_, &frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 900 - 313);
}

// From the keyboard the shell (version 4) reports Enter or Space on the icon as NIN_KEYSELECT and the menu
// key as WM_CONTEXTMENU, each with the icon's anchor: the window opens beside the icon wherever the cursor
// is. Clicks on Wine's own tray icon come with the shell's NIN_SELECT and WM_CONTEXTMENU after the release.
TEST_F(PanelTest, TheTrayIconOpensTheWindowFromTheKeyboardAndForRealClicks) {
    constexpr UINT kTray = WM_APP + 1;
    constexpr UINT kKeySelect = 0x0401;  // NIN_KEYSELECT
    constexpr UINT kSelect = 0x0400;     // NIN_SELECT
    start();
    post(0x0600);
    ASSERT_TRUE(waitUntil([] { return readSetting(L"Stop").has_value(); }));
    auto frame = [&] {
        RECT r{};
        GetWindowRect(window_, &r);
        return r;
    };
    struct Case {
        const char* name;
        UINT event;
        POINT anchor;
        POINT want;  // the window's top left on the 1280 x 1024 screen, 395 x 313
    };
    for (const auto& c : {
             Case{"Enter or Space, icon at the bottom right",
                  kKeySelect,
                  {1200, 1000},
                  {1280 - 395, 1000 - 313}},
             Case{"the menu key, icon at the top left", WM_CONTEXTMENU, {20, 10}, {20, 10}},
             Case{"Enter on an icon the mouse selected", kSelect, {640, 1000}, {640, 1000 - 313}},
         }) {
        SCOPED_TRACE(c.name);
        deliver(WM_CLOSE);
        ASSERT_FALSE(IsWindowVisible(window_));
        SetCursorPos(300, 300);
        post(kTray, MAKEWPARAM(c.anchor.x, c.anchor.y), MAKELPARAM(c.event, 1));
        ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
        EXPECT_EQ(frame().left, c.want.x);
        EXPECT_EQ(frame().top, c.want.y);
    }

    // Real clicks on the icon that Wine's tray shows: the window opens beside the cursor.
    const HWND icon = trayIconWindow();
    ASSERT_NE(icon, nullptr);
    RECT iconRect{};
    GetWindowRect(icon, &iconRect);
    const POINT onIcon{(iconRect.left + iconRect.right) / 2, (iconRect.top + iconRect.bottom) / 2};
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right click" : "left click");
        deliver(WM_CLOSE);
        ASSERT_FALSE(IsWindowVisible(window_));
        if (right) {
            SetCursorPos(onIcon.x, onIcon.y);
            INPUT inputs[2] = {};
            for (auto& input : inputs) input.type = INPUT_MOUSE;
            inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
            inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
            SendInput(2, inputs, sizeof(INPUT));
        } else {
            clickAt(onIcon);
        }
        ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
        post(WM_NULL);
        const RECT shown = frame();
        const int width = shown.right - shown.left, height = shown.bottom - shown.top;
        EXPECT_EQ(shown.left, onIcon.x + width < 1280 ? onIcon.x : 1280 - width);
        EXPECT_EQ(shown.top, onIcon.y > height ? onIcon.y - height : onIcon.y);
    }
}

// The sliders as the controls themselves report them: range 0..7, page 1, a tick at every position on the
// top side, thumb length 16, no selection range, out of the tab order; the thumb hidden exactly while the
// group is greyed.
TEST_F(PanelTest, TheSlidersReportTheirRangeTicksAndThumbAsTheGroupGreysAndComesBack) {
    writeSetting(L"Enabled", 1);
    writeSetting(L"Threshold", 0);
    writeSetting(L"Speed", 3);
    writeSetting(L"Stop", 4);
    start();
    auto check = [&](bool enabled, const char* when) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(when) + ", bar" + std::to_string(i + 1));
            HWND bar = slider(i);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 0);
            EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 7);
            EXPECT_EQ(SendMessageW(bar, TBM_GETPAGESIZE, 0, 0), 1);
            EXPECT_EQ(SendMessageW(bar, TBM_GETNUMTICS, 0, 0), 8) << "a tick at each of the eight positions";
            EXPECT_EQ(SendMessageW(bar, TBM_GETTHUMBLENGTH, 0, 0), 16);
            const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
            EXPECT_EQ(style & (TBS_VERT | TBS_TOP | TBS_BOTH | TBS_NOTICKS), TBS_TOP)
                << "ticks on the top side";
            EXPECT_TRUE(style & TBS_AUTOTICKS);
            EXPECT_FALSE(style & TBS_ENABLESELRANGE);
            EXPECT_FALSE(style & WS_TABSTOP);
            EXPECT_EQ((style & TBS_NOTHUMB) != 0, !enabled) << "the thumb";
            EXPECT_EQ(IsWindowEnabled(bar) != FALSE, enabled);
        }
    };
    check(true, "at start");
    deliver(WM_POWERBROADCAST, 7);
    check(true, "loaded on");
    writeSetting(L"Enabled", 0);
    deliver(WM_POWERBROADCAST, 7);
    check(false, "loaded off");
    // Positions set while greyed keep to the range.
    writeSetting(L"Threshold", 8);
    deliver(WM_POWERBROADCAST, 7);
    EXPECT_EQ(sliderPosition(0), 7);
    writeSetting(L"Enabled", 1);
    deliver(WM_POWERBROADCAST, 7);
    check(true, "loaded on again");
    EXPECT_EQ(sliderPosition(0), 7);
}

// The title images drag the window through the system's move loop, but not while a help pop-up is open. A
// press on them followed by any movement over them leaves the window where the user put it: later tray clicks
// only bring it to the front.
TEST_F(PanelTest, TheTitleDragsTheWindowAndTheTrayLeavesItWhereTheUserPutIt) {
    using kiv::win::testing::xdotool;
    if (!kiv::win::testing::xInputAvailable()) GTEST_SKIP() << "it drags through xdotool on Wine's X display";
    start();
    clickTray({700, 700});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    auto frame = [&] {
        RECT r{};
        GetWindowRect(window_, &r);
        return r;
    };
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    const RECT shown = frame();
    const POINT grip = screenPoint(window_, 300, 15, 96);  // on the title bar picture
    const POINT switchHelp = screenPoint(window_, 165 + 10, 42 + 10, 96);

    // A help pop-up is open: the press moves nothing. X events arrive in order, so once a click on the
    // pop-up's close button has closed it the drag has been handled.
    clickAt(switchHelp);
    ASSERT_TRUE(waitUntil([&] { return popupVisible(L"Form3"); }));
    const HWND popup = FindWindowW(L"TForm3", L"Form3");
    auto popupClose = [&] {
        POINT at{383 + 13, 13};  // the close button, at 96 DPI
        ClientToScreen(popup, &at);
        return at;
    };
    ASSERT_TRUE(xdotool(xDrag(grip, {grip.x - 120, grip.y - 80}) + " " + xClick(popupClose())));
    ASSERT_TRUE(waitUntil([&] { return !popupVisible(L"Form3"); }));
    EXPECT_TRUE(same(shown, frame()));

    // No pop-up: the window follows the drag.
    ASSERT_TRUE(xdotool(xDrag(grip, {grip.x - 120, grip.y - 80})));
    EXPECT_TRUE(waitUntil([&] { return frame().left == shown.left - 120 && frame().top == shown.top - 80; }))
        << "the window is at " << frame().left << ", " << frame().top;
    const RECT dragged = frame();

    // A movement over the title, then a round trip through a pop-up to know it was handled.
    const POINT helpAfterDrag = screenPoint(window_, 165 + 10, 42 + 10, 96);
    ASSERT_TRUE(xdotool(xMove({grip.x - 115, grip.y - 80}) + " " + xClick(helpAfterDrag)));
    ASSERT_TRUE(waitUntil([&] { return popupVisible(L"Form3"); }));
    ASSERT_TRUE(xdotool(xClick(popupClose())));
    ASSERT_TRUE(waitUntil([&] { return !popupVisible(L"Form3"); }));

    // Hidden and shown again from the tray far away: it stays where the user put it.
    deliver(WM_CLOSE);
    ASSERT_FALSE(IsWindowVisible(window_));
    clickTray({100, 900});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    EXPECT_TRUE(same(dragged, frame())) << "the window is at " << frame().left << ", " << frame().top
                                        << ", the user put it at " << dragged.left << ", " << dragged.top;
}

TEST_F(PanelTest, ClicksOnTheSwitchASliderAndTheResetButtonChangeTheRegistry) {
    start();
    post(0x0600);
    ASSERT_TRUE(waitUntil([] { return readSetting(L"Stop").has_value(); }));
    clickTray({700, 700});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    const unsigned dpi = 96;
    const POINT bar1Channel = screenPoint(window_, 195 + 170, 106 + 25, dpi);
    const POINT bar2Channel = screenPoint(window_, 195 + 170, 156 + 25, dpi);
    const POINT bar3Channel = screenPoint(window_, 195 + 170, 207 + 25, dpi);
    const POINT resetButton = screenPoint(window_, 198 + 10, 256 + 20, dpi);
    const POINT resetLabel = screenPoint(window_, 229 + 50, 268 + 8, dpi);

    // The slider's channel right of the thumb: one page, one position; the keyboard focus goes on to the
    // off-screen button.
    clickAt(bar1Channel);
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Threshold") == 1u; }));
    const HWND focusButton = FindWindowExW(window_, nullptr, L"Button", L"focus");
    ASSERT_NE(focusButton, nullptr);
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    EXPECT_TRUE(waitUntil([&] {
        return GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &input) &&
               input.hwndFocus == focusButton;
    })) << "the focus is on "
        << input.hwndFocus << ", the slider is " << slider(0);

    // The reset button puts bar1 back.
    clickAt(resetButton);
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Threshold") == 0u; }));

    // The label on the button counts as the button, and a reset writes only what moved: bar2 one up, bar3
    // stays at 4 whatever the registry holds. bar3 is written before bar2: once bar2's 3 is stored, bar3
    // would have been.
    clickAt(bar2Channel);
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Speed") == 4u; }));
    writeSetting(L"Stop", 99);
    clickAt(resetLabel);
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Speed") == 3u; }));
    EXPECT_EQ(readSetting(L"Stop"), 99u);

    // bar3 one up; then the switch off, and the group greys out: neither bar2 nor the reset button moves
    // anything. The clicks are handled in order, so once the switch is on again they have been.
    clickAt(bar3Channel);
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Stop") == 5u; }));
    clickAt(screenPoint(window_, 244 + 16, 37 + 16, dpi));
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Enabled") == 0u; }));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowEnabled(slider(1)); }));
    clickAt(bar2Channel);
    clickAt(resetButton);
    clickAt(screenPoint(window_, 243 + 16, 38 + 16, dpi));
    EXPECT_TRUE(waitUntil([] { return readSetting(L"Enabled") == 1u; }));
    EXPECT_EQ(readSetting(L"Speed"), 3u);
    EXPECT_EQ(readSetting(L"Threshold"), 0u);
    EXPECT_EQ(readSetting(L"Stop"), 5u);
    EXPECT_EQ(sliderPosition(2), 5);
}

TEST_F(PanelTest, AHelpIconOpensItsPopupAndEscClosesIt) {
    start();
    clickTray({700, 700});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    clickAt(screenPoint(window_, 165 + 10, 144 + 10, 96));  // Image3: speed
    ASSERT_TRUE(waitUntil([&] { return popupVisible(L"Form5"); }));
    HWND popup = FindWindowW(L"TForm5", L"Form5");
    RECT frame{}, window{};
    GetWindowRect(popup, &frame);
    GetWindowRect(window_, &window);
    EXPECT_EQ(frame.right - frame.left, 475);
    EXPECT_EQ(frame.bottom - frame.top, 56);
    EXPECT_EQ(frame.top, window.top + 192);
    EXPECT_EQ(frame.right, window.left + 165 + 10 + 100);

    // The other icon: its pop-up opens, this one closes.
    clickAt(screenPoint(window_, 165 + 10, 94 + 10, 96));
    ASSERT_TRUE(waitUntil([&] { return popupVisible(L"Form4") && !popupVisible(L"Form5"); }));

    pressKey(VK_ESCAPE);
    EXPECT_TRUE(waitUntil([&] { return !popupVisible(L"Form4"); }));
    EXPECT_TRUE(IsWindowVisible(window_));

    // The close picture of the settings window hides it and every pop-up.
    clickAt(screenPoint(window_, 165 + 10, 42 + 10, 96));
    ASSERT_TRUE(waitUntil([&] { return popupVisible(L"Form3"); }));
    clickAt(screenPoint(window_, 362 + 13, 5 + 13, 96));
    EXPECT_TRUE(waitUntil([&] { return !popupVisible(L"Form3") && !IsWindowVisible(window_); }));
}

}  // namespace

namespace {

// Changes the first occurrence of `from` in the program file to `to` (of the same length).
void patchProgram(const std::filesystem::path& program, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    std::string bytes;
    {
        std::ifstream in(program, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    std::ofstream out(program, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

std::string utf16(const char* text) {
    std::string wide;
    for (const char* c = text; *c; ++c) wide += {*c, '\0'};
    return wide;
}

TEST_F(PanelTest, AStyleThatCannotBeAppliedShowsTheErrorBoxAndThePanelGoesOnWithTheDefaultLook) {
    struct Case {
        const char* what;
        std::string from, to;
    };
    // The resource renamed, so that it is missing; its text naming another style.
    for (const auto& [what, from, to] :
         {Case{"missing", utf16("SMOKEYQUARTZKAMRI"), utf16("SMOKEYQUARTZKAMRX")},
          Case{"another style", "\"Smokey Quartz Kamri\"", "\"Smokey Quartz Kamro\""}}) {
        SCOPED_TRACE(what);
        forgetRegistration();
        folder_ = preparePanelFolder(L"style");
        patchProgram(folder_ / L"KivPanel.exe", from, to);
        panel_ = startPanel(folder_);
        HWND box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = errorBoxOf(panel_.id)) != nullptr; }));
        wchar_t caption[64] = {};
        GetWindowTextW(box, caption, 64);
        EXPECT_STREQ(caption, L"KivPanel");
        EXPECT_FALSE(boxText(box).empty());
        EXPECT_FALSE(FindWindowW(L"TKivUSBOptdeck", L"Optdeck")) << "the box comes before the window";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(waitUntil([&] {
            window_ = FindWindowW(L"TKivUSBOptdeck", L"Optdeck");
            return window_ && recordedRegistration();
        }));
        // The default look works: the window shows and loads.
        clickTray({600, 600});
        EXPECT_TRUE(waitUntil([] { return readSetting(L"Stop").has_value(); }));
        TearDown();
        panel_ = {};
        window_ = nullptr;
        deleteSettingsKey();
    }
}

}  // namespace
