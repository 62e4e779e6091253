// Real input end to end: X buttons 6 and 7 pressed on the display by xdotool, turned by Wine into raw records
// of its virtual HID mouse while a window of the fixture has the focus, read by the test build of the engine
// (whose table also holds that mouse), delivered into the fixture's windows. Runs alone: it needs the
// foreground.
//
// What Wine delivers, as seen here: one raw mouse record per click with the button flags exactly
// RI_MOUSE_HWHEEL (0x0800) and the button data 65416 (-120) for button 6, 120 for button 7, from the device
// "\\?\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c-56ef-11d1-bc8c-00a0c91405dd}"; the window under the cursor
// gets the system's own WM_MOUSEHWHEEL with the same delta as well.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tilt/tilt_delivery.h"
#include "tilt_test_support.h"
#include "win/testing/mice_value.h"
#include "win/testing/x_input.h"

using namespace kiv::tilt;
using namespace kiv::tilt::testing;
using kiv::win::testing::kWineMouseId;
using kiv::win::testing::kXdotool;
using kiv::win::testing::xdotool;

namespace {

constexpr std::string_view kWineMouse = "\\\\?\\HID#VID_845E&PID_0001#";

class RealInput : public ::testing::Test {
  protected:
    void SetUp() override {
        quitTiltEngine();
        ASSERT_EQ(GetFileAttributesA(kXdotool) != INVALID_FILE_ATTRIBUTES, true)
            << "xdotool is not installed";
        ASSERT_TRUE(fixture.start());
    }
    void TearDown() override {
        quitTiltEngine();
        fixture.stop();
    }

    HWND stage(const char* focusClass, DWORD style) {
        const HWND focus = stageUnderPointer(fixture, focusClass, style);
        EXPECT_NE(focus, nullptr) << "the fixture's window is not under the pointer in the foreground";
        return focus;
    }

    // Clicks an X button and collects what the fixture receives until done holds.
    template <typename Done>
    std::vector<Event> click(int button, Done done) {
        std::vector<Event> events;
        EXPECT_TRUE(xdotool("click " + std::to_string(button)));
        EXPECT_TRUE(waitUntil([&] {
            const auto more = fixture.settle();
            events.insert(events.end(), more.begin(), more.end());
            return done(events);
        })) << "button "
            << button << describe(events);
        return events;
    }

    Fixture fixture;
};

TEST_F(RealInput, TiltButtonsScrollTheFocusWindowThroughTheTestBuild) {
    const HWND grid = stage("KivGrid", WS_HSCROLL);
    Driver driver;
    ASSERT_TRUE(driver.start());

    struct Case {
        int button;
        short delta;
        WPARAM code;
    };
    std::uint32_t deliveries = 0;
    for (auto [button, delta, code] : {Case{7, 120, SB_LINERIGHT}, Case{6, -120, SB_LINELEFT}}) {
        const auto events = click(button, [&](const std::vector<Event>& got) {
            return scrollsOf(got).size() >= 3 && hasHorizontalWheel(got, delta);
        });
        EXPECT_EQ(scrollsOf(events), times(3, {scroll(grid, code)})) << button << describe(events);

        ASSERT_TRUE(waitUntil([&] { return driver.log().deliveries.load() > deliveries; }));
        const DriverLog::Delivery& delivery = driver.log().delivery[deliveries++];
        EXPECT_EQ(delivery.path, static_cast<std::uint32_t>(TiltPath::FocusScrolls));
        EXPECT_EQ(delivery.focus, reinterpret_cast<std::uint64_t>(grid));
        EXPECT_EQ(delivery.focusAfter, 0u);
    }

    // The records as the system delivered them: each click is one tilt record of Wine's mouse.
    std::vector<std::uint16_t> tilts;
    for (std::uint32_t i = 0; i < driver.log().records.load(); ++i) {
        const DriverLog::Record& record = driver.log().record[i];
        if (record.buttonFlags == 0) continue;  // motion
        EXPECT_EQ(record.buttonFlags, RI_MOUSE_HWHEEL);
        EXPECT_EQ(std::string_view(record.deviceName).substr(0, kWineMouse.size()), kWineMouse);
        tilts.push_back(record.buttonData);
    }
    EXPECT_EQ(tilts, (std::vector<std::uint16_t>{120, 65416}));
    EXPECT_EQ(driver.log().joins.load(), driver.log().leaves.load());
}

// The product engine, KivTilt.exe, serves Wine's virtual mouse while the user's "Mice" list holds it, and
// follows the list while it runs: listed, a tilt to the right scrolls the focus window; taken off the list,
// the window gets only the system's own horizontal-wheel message.
TEST_F(RealInput, AListedMouseTiltsThroughTheProductEngineAndAnUnlistedOneDoesNot) {
    ASSERT_TRUE(kiv::win::testing::writeMiceValue({"VID_1532&PID_0084", kWineMouseId}));
    const HWND grid = stage("KivGrid", WS_HSCROLL);
    auto engine = ChildProcess::start(siblingProgram("KivTilt.exe"), "");
    ASSERT_TRUE(engine);
    ASSERT_TRUE(waitUntil([] { return findTiltEngine() != nullptr; })) << "the tilt engine did not start";

    // The scrolls of one tilt (X button 7 right, 6 left), once the system's own message has come and the
    // engine has had half a second more for its scrolls.
    auto tilt = [&](int button) {
        std::vector<Event> events;
        EXPECT_TRUE(xdotool("click " + std::to_string(button)));
        EXPECT_TRUE(waitUntil([&] {
            const auto more = fixture.settle();
            events.insert(events.end(), more.begin(), more.end());
            return hasHorizontalWheel(events, button == 7 ? 120 : -120);
        }));
        (void)waitUntil(
            [&] {
                const auto more = fixture.settle();
                events.insert(events.end(), more.begin(), more.end());
                return scrollsOf(events).size() >= 3;
            },
            500ms);
        return scrollsOf(events);
    };
    auto tiltRight = [&] { return tilt(7); };
    const std::vector<Event> scrolled = times(3, {scroll(grid, SB_LINERIGHT)});
    // The engine registers for raw input after it has read the list: until then a tilt reaches only the
    // window.
    ASSERT_TRUE(waitUntil([&] { return tiltRight() == scrolled; }, 20s)) << "the listed mouse's tilt";
    EXPECT_EQ(tilt(6), times(3, {scroll(grid, SB_LINELEFT)}));

    ASSERT_TRUE(kiv::win::testing::writeMiceValue({}));
    ASSERT_TRUE(waitUntil([&] { return tiltRight().empty(); }, 20s)) << "the engine kept serving the mouse";
    EXPECT_TRUE(tiltRight().empty()) << "an unlisted mouse's tilt was delivered";

    ASSERT_TRUE(kiv::win::testing::writeMiceValue({kWineMouseId}));
    EXPECT_TRUE(waitUntil([&] { return tiltRight() == scrolled; }, 20s))
        << "the engine did not follow the list";
    ASSERT_TRUE(kiv::win::testing::writeMiceValue({}));
    EXPECT_EQ(runToEnd(siblingProgram("KivTilt.exe"), "/q"), DWORD{0});
    EXPECT_EQ(engine.waitExit(), DWORD{0});
}

// Tilts that queue while the engine's thread is held up (a busy or paging machine) are one delivery each once
// it runs again, and nothing more. Wine 8 hands the engine a single record for horizontal-wheel turns that
// queued together (for the vertical wheel, one each), while the window under the pointer gets the system's
// own message for every turn: here three turns are one record and one delivery of three lines; on Windows,
// three.
TEST_F(RealInput, TiltsQueuedWhileTheEngineIsHeldAreOneDeliveryEach) {
    const HWND grid = stage("KivGrid", WS_HSCROLL);
    Driver driver;
    ASSERT_TRUE(driver.start());
    std::vector<Event> events;
    auto collect = [&] {
        const auto more = fixture.settle();
        events.insert(events.end(), more.begin(), more.end());
    };
    auto tiltsRead = [&] {
        std::uint32_t tilts = 0;
        for (std::uint32_t i = 0; i < driver.log().records.load(); ++i)
            tilts += driver.log().record[i].buttonFlags == RI_MOUSE_HWHEEL;
        return tilts;
    };
    ASSERT_TRUE(driver.hold());
    ASSERT_TRUE(xdotool("click --repeat 3 --delay 30 7"));
    // The system's own wheel messages reach the window once the engine's raw input is queued as well.
    ASSERT_TRUE(waitUntil([&] {
        collect();
        int wheels = 0;
        for (const Event& e : events) wheels += e.message == WM_MOUSEHWHEEL;
        return wheels >= 3;
    })) << describe(events);
    EXPECT_EQ(tiltsRead(), 0u) << "nothing read while held";
    EXPECT_TRUE(scrollsOf(events).empty()) << describe(events);
    ASSERT_TRUE(driver.release());

    ASSERT_TRUE(waitUntil([&] {
        collect();
        return tiltsRead() > 0 && driver.log().deliveries.load() >= tiltsRead() &&
               scrollsOf(events).size() >= 3 * tiltsRead();
    })) << describe(events);
    // A test of absence: more deliveries, had there been any, would follow at once.
    EXPECT_FALSE(waitUntil(
        [&] {
            collect();
            return driver.log().deliveries.load() > tiltsRead() || scrollsOf(events).size() > 3 * tiltsRead();
        },
        500ms))
        << describe(events);
    const std::uint32_t tilts = tiltsRead();
    EXPECT_LE(tilts, 3u);
    EXPECT_EQ(driver.log().deliveries.load(), tilts);
    EXPECT_EQ(scrollsOf(events), times(static_cast<int>(3 * tilts), {scroll(grid, SB_LINERIGHT)}))
        << describe(events);
}

TEST_F(RealInput, KeyRulesTapTheArrowKeyIntoTheForegroundFocus) {
    Driver driver;
    ASSERT_TRUE(driver.start());
    struct Case {
        const char* focusClass;
        int button;
        WPARAM key;
    };
    for (auto [focusClass, button, key] :
         {Case{"OperaWindowClass", 7, VK_RIGHT}, Case{"HwndWrapper[XPSViewer.exe;;3e1f9a]", 6, VK_LEFT}}) {
        const HWND focus = stage(focusClass, 0);
        const auto events = click(button, [&](const std::vector<Event>& got) {
            int ups = 0;
            for (const Event& e : got) ups += e.message == WM_KEYUP;
            return ups >= 1;
        });
        std::vector<Event> keys;
        for (const Event& e : events)
            if (e.message == WM_KEYDOWN || e.message == WM_KEYUP) keys.push_back(e);
        ASSERT_EQ(keys.size(), 2u) << focusClass << describe(events);
        EXPECT_EQ(keys[0].message, UINT{WM_KEYDOWN});
        EXPECT_EQ(keys[1].message, UINT{WM_KEYUP});
        for (const Event& e : keys) {
            EXPECT_EQ(e.window, reinterpret_cast<std::uint64_t>(focus)) << focusClass;
            EXPECT_EQ(e.wParam, key) << focusClass;
            EXPECT_EQ((e.lParam >> 16) & 0xFF, MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC))
                << focusClass;
            EXPECT_EQ((e.lParam >> 24) & 1, 0u) << "no extended-key flag";
        }
        EXPECT_TRUE(scrollsOf(events).empty()) << focusClass << describe(events);
    }
}

TEST_F(RealInput, TheProductLeavesOtherMiceAlone) {
    stage("KivGrid", WS_HSCROLL);
    auto engine = ChildProcess::start(siblingProgram("KivTilt.exe"), "");
    ASSERT_TRUE(waitUntil([] { return findTiltEngine() != nullptr; }));
    auto events = click(7, [&](const std::vector<Event>& got) { return hasHorizontalWheel(got, 120); });
    // A test of absence: the engine's posts, had there been any, would come soon after the system's own
    // message. A second long enough for the test build above to have posted all of its messages many times
    // over.
    EXPECT_FALSE(waitUntil(
        [&] {
            const auto more = fixture.settle();
            events.insert(events.end(), more.begin(), more.end());
            return !scrollsOf(events).empty();
        },
        1s))
        << describe(events);
    EXPECT_TRUE(engine.running());
}

}  // namespace
