#include "engine/scroll_delivery.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

using namespace kiv::engine;

namespace {

TEST(ScrollDelivery, WheelParamCarriesDeltaAndKeyState) {
    struct Case {
        WheelDirection direction;
        std::uint32_t keyState;
        std::uint32_t wParam;
    };
    for (auto [direction, keyState, wParam] : std::array{Case{WheelDirection::Up, 0, 0x00780000u},
                                                         Case{WheelDirection::Down, kMkControl, 0xFF880008u},
                                                         Case{WheelDirection::Up, kMkControl, 0x00780008u}})
        EXPECT_EQ(wheelWParam(notchDelta(direction), keyState), wParam);
}

TEST(ScrollDelivery, PointParamPacksNegativeCoordinates) {
    struct Case {
        std::int32_t x, y;
        std::uint32_t packed;
    };
    for (auto [x, y, packed] :
         std::array{Case{-5, 10, 0x000AFFFBu}, Case{20, -1, 0xFFFF0014u}, Case{0, 0, 0u},
                    Case{-32768, 32767, 0x7FFF8000u}, Case{70000, 3, 0x00031170u}})
        EXPECT_EQ(pointParam(x, y), packed) << x << "," << y;
}

TEST(ScrollDelivery, CtrlTracking) {
    struct Step {
        std::uint16_t makeCode;
        std::uint16_t flags;
        std::uint32_t after;
    };
    KeyState keys;
    for (auto [makeCode, flags, after] :
         std::array{Step{0x1D, 0, kMkControl},  // left Ctrl down
                    Step{0x2A, 1, kMkControl},  // another key changes nothing
                    Step{0x1D, 1, 0},           // Ctrl up
                    Step{0x1D, 0, kMkControl},
                    Step{0x1D, 2, 0},  // the extended Ctrl key clears, on press as on release
                    Step{0x1D, 3, 0}, Step{0x9D, 0, 0}}) {
        keys.handleKeyboardReport(makeCode, flags);
        EXPECT_EQ(keys.load(), after) << std::hex << makeCode << " " << flags;
    }
}

TEST(ScrollDelivery, ImmersiveClassesAreWholeCaseSensitiveNames) {
    for (auto name : {u"ImmersiveLauncher", u"Web Platform Embedding", u"Windows.UI.Core.CoreWindow",
                      u"ApplicationFrameWindow", u"TaskManagerWindow"})
        EXPECT_TRUE(isImmersiveWindowClass(name));
    for (auto name : {u"applicationframewindow", u"ApplicationFrameWindow ", u"ApplicationFrame", u"",
                      u"XApplicationFrameWindow", u"Chrome_WidgetWin_1"})
        EXPECT_FALSE(isImmersiveWindowClass(name));
    EXPECT_FALSE(isImmersiveWindowClass(std::u16string_view(u"TaskManagerWindow\0x", 19)))
        << "no stop at a NUL";
}

// A desktop of windows with class names, and a cursor that a test moves.
class FakeDesktop : public DeliveryPlatform {
  public:
    ScreenPoint cursor{};
    std::map<std::pair<int, int>, WindowRef> windowAt;
    std::map<WindowRef, std::u16string> classOf;
    struct Post {
        WindowRef window;
        std::uint32_t wParam, lParam;
    };
    std::vector<Post> posts;
    std::vector<std::int32_t> injected;
    std::map<WindowRef, int> scalePercentOf;  // windows that see the screen scaled (not DPI aware)
    std::vector<std::pair<WindowRef, ScreenPoint>> conversions;

    ScreenPoint cursorPos() override { return cursor; }
    ScreenPoint pointSeenBy(WindowRef w, ScreenPoint p) override {
        conversions.push_back({w, p});
        auto it = scalePercentOf.find(w);
        if (it == scalePercentOf.end()) return p;
        return {p.x * 100 / it->second, p.y * 100 / it->second};
    }
    WindowRef windowFromPoint(ScreenPoint p) override {
        auto it = windowAt.find({p.x, p.y});
        return it == windowAt.end() ? 0 : it->second;
    }
    std::u16string_view className(WindowRef w, char16_t (&buffer)[kMaxClassName + 1]) override {
        auto it = classOf.find(w);
        if (it == classOf.end()) return {};
        const std::size_t n = it->second.copy(buffer, kMaxClassName);
        return {buffer, n};
    }
    void postWheel(WindowRef w, std::uint32_t wp, std::uint32_t lp) override { posts.push_back({w, wp, lp}); }
    void injectWheel(std::int32_t delta) override { injected.push_back(delta); }
};

class DeliveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop.windowAt[{-5, 10}] = 0x100;
        desktop.windowAt[{300, 300}] = 0x200;
        desktop.classOf[0x100] = u"Notepad";
        desktop.classOf[0x200] = u"ApplicationFrameWindow";
    }
    FakeDesktop desktop;
};

TEST_F(DeliveryTest, NotchesGoToTheWindowCapturedAtTheStart) {
    desktop.cursor = {-5, 10};
    const DeliveryTarget target = captureTarget(desktop);
    EXPECT_EQ(target.window, 0x100u);
    EXPECT_EQ(target.pointParam, 0x000AFFFBu);

    deliverNotch(desktop, target, WheelDirection::Up, 0);
    desktop.cursor = {300, 300};  // the cursor moved less than the stop distance, onto an app-host window
    deliverNotch(desktop, target, WheelDirection::Down, kMkControl);

    ASSERT_EQ(desktop.posts.size(), 2u);
    EXPECT_EQ(desktop.posts[0].window, 0x100u);
    EXPECT_EQ(desktop.posts[0].wParam, 0x00780000u);
    EXPECT_EQ(desktop.posts[1].window, 0x100u) << "posts stay with the captured window";
    EXPECT_EQ(desktop.posts[1].wParam, 0xFF880008u);
    EXPECT_EQ(desktop.posts[1].lParam, 0x000AFFFBu) << "the point of the run's start";
    EXPECT_EQ(desktop.injected, std::vector<std::int32_t>{-120}) << "the injection follows the cursor";
}

TEST_F(DeliveryTest, AppHostWindowGetsThePostAndAnInjectedWheelForEveryNotch) {
    desktop.cursor = {300, 300};
    const DeliveryTarget target = captureTarget(desktop);
    for (int i = 0; i < 3; ++i) deliverNotch(desktop, target, WheelDirection::Up, 0);
    EXPECT_EQ(desktop.posts.size(), 3u);
    EXPECT_EQ(desktop.injected, (std::vector<std::int32_t>{120, 120, 120}));

    desktop.classOf[0x200] = u"applicationframewindow";
    deliverNotch(desktop, target, WheelDirection::Up, 0);
    EXPECT_EQ(desktop.injected.size(), 3u) << "the name in lower case does not count";
}

TEST_F(DeliveryTest, PointGoesToTheWindowInTheCoordinatesItSees) {
    // A window that is not DPI aware on a monitor at 150 %: the engine reads (450, 375) where that window
    // sees (300, 250).
    desktop.windowAt[{450, 375}] = 0x300;
    desktop.scalePercentOf[0x300] = 150;
    desktop.cursor = {450, 375};
    const DeliveryTarget target = captureTarget(desktop);
    ASSERT_EQ(desktop.conversions.size(), 1u);
    EXPECT_EQ(desktop.conversions[0].first, 0x300u) << "converted for the window under the cursor";
    EXPECT_EQ(desktop.conversions[0].second.x, 450);
    EXPECT_EQ(desktop.conversions[0].second.y, 375);
    EXPECT_EQ(target.pointParam, pointParam(300, 250));
    deliverNotch(desktop, target, WheelDirection::Up, 0);
    ASSERT_EQ(desktop.posts.size(), 1u);
    EXPECT_EQ(desktop.posts[0].lParam, 0x00FA012Cu);
}

TEST_F(DeliveryTest, NoWindowUnderTheCursorStillPostsAndInjectsNothing) {
    desktop.cursor = {1, 1};
    const DeliveryTarget target = captureTarget(desktop);
    deliverNotch(desktop, target, WheelDirection::Up, 0);
    ASSERT_EQ(desktop.posts.size(), 1u);
    EXPECT_EQ(desktop.posts[0].window, 0u);
    EXPECT_TRUE(desktop.injected.empty());
}

}  // namespace
