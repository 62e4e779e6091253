/*
 * Checks how wheel notches reach windows, from the packing of message parameters to whole runs
 * against a fake desktop. captureTarget fixes the window and point when a run starts, and each
 * deliverNotch posts to that target wherever the cursor has gone since. endTick then settles the
 * injection for the tick's notches: it reads the window under the cursor and injects if that
 * window's class is an immersive one, or hands the counts to a lookout, whose work injectPending
 * does. The fake desktop records posts, injections and lookups, so the tests can check the number
 * of looks as well as their outcome.
 */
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
    // The delta fills the high word as a 16-bit two's complement value and the key state the low
    // word: -120 is 0xFF88, so Down with Ctrl gives 0xFF880008.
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
    // x goes to the low word and y to the high word, each cut to 16 bits. The sign of -5 (0xFFFB)
    // must not spill into y, and 70000 (0x11170) keeps 0x1170.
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
    // One KeyState lives through all the steps, so each expected value builds on the steps before
    // it. The second plain press sets the bit again so that the extended key has something to
    // clear.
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
    // Near misses: wrong case, a trailing blank, a bare prefix, the empty name, a leading extra
    // letter, and an ordinary class.
    for (auto name : {u"applicationframewindow", u"ApplicationFrameWindow ", u"ApplicationFrame", u"",
                      u"XApplicationFrameWindow", u"Chrome_WidgetWin_1"})
        EXPECT_FALSE(isImmersiveWindowClass(name));
    // The length is given because a view built from the pointer alone would end at the NUL and
    // match: 17 letters, the NUL and the x make 19.
    EXPECT_FALSE(isImmersiveWindowClass(std::u16string_view(u"TaskManagerWindow\0x", 19)))
        << "no stop at a NUL";
}

// A desktop of windows with class names, and a cursor that a test moves.
class FakeDesktop : public DeliveryPlatform {
  public:
    ScreenPoint cursor{};
    // Windows are single points here, not areas: a cursor position without an exact entry has no
    // window, which reads as 0.
    std::map<std::pair<int, int>, WindowRef> windowAt;
    std::map<WindowRef, std::u16string> classOf;
    struct Post {
        WindowRef window;
        std::uint32_t wParam, lParam;
    };
    std::vector<Post> posts;
    std::vector<std::int32_t> injected;
    std::map<WindowRef, int> scalePercentOf;  // windows that see the screen scaled (not DPI aware)
    // Every conversion asked for is kept with the point before scaling, including those for
    // windows that need none.
    std::vector<std::pair<WindowRef, ScreenPoint>> conversions;

    // Counted so that tests can prove a look was skipped; a test sets them back to 0 before the
    // part it measures.
    int cursorReads = 0, classReads = 0;

    ScreenPoint cursorPos() override {
        ++cursorReads;
        return cursor;
    }
    ScreenPoint pointSeenBy(WindowRef w, ScreenPoint p) override {
        conversions.push_back({w, p});
        auto it = scalePercentOf.find(w);
        if (it == scalePercentOf.end()) return p;
        // Integer division, so a scaled coordinate is cut toward zero. At 150 %, 450 becomes 45000
        // / 150 = 300.
        return {p.x * 100 / it->second, p.y * 100 / it->second};
    }
    WindowRef windowFromPoint(ScreenPoint p) override {
        auto it = windowAt.find({p.x, p.y});
        return it == windowAt.end() ? 0 : it->second;
    }
    std::u16string_view className(WindowRef w, char16_t (&buffer)[kMaxClassName + 1]) override {
        ++classReads;
        auto it = classOf.find(w);
        if (it == classOf.end()) return {};
        // copy writes at most kMaxClassName characters and no terminator. The returned view points
        // into the caller's buffer, so it is good only as long as that buffer lives and is not
        // overwritten.
        const std::size_t n = it->second.copy(buffer, kMaxClassName);
        return {buffer, n};
    }
    void postWheel(WindowRef w, std::uint32_t wp, std::uint32_t lp) override { posts.push_back({w, wp, lp}); }
    void injectWheel(std::int32_t delta) override { injected.push_back(delta); }
};

class DeliveryTest : public ::testing::Test {
  protected:
    // Gives each test one plain window, at a negative x, and one whose class asks for injection.
    // Tests that need other windows add them.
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
    const DeliveryTarget target = captureTarget(desktop, desktop.cursor);
    EXPECT_EQ(target.window, 0x100u);
    EXPECT_EQ(target.pointParam, 0x000AFFFBu);

    RunDelivery run(desktop, target);
    run.deliverNotch(WheelDirection::Up, 0);
    run.endTick();
    desktop.cursor = {300, 300};  // the cursor moved less than the stop distance, onto an app-host window
    run.deliverNotch(WheelDirection::Down, kMkControl);
    run.endTick();

    ASSERT_EQ(desktop.posts.size(), 2u);
    EXPECT_EQ(desktop.posts[0].window, 0x100u);
    EXPECT_EQ(desktop.posts[0].wParam, 0x00780000u);
    EXPECT_EQ(desktop.posts[1].window, 0x100u) << "posts stay with the captured window";
    EXPECT_EQ(desktop.posts[1].wParam, 0xFF880008u) << "the Ctrl state of the notch's own moment";
    EXPECT_EQ(desktop.posts[1].lParam, 0x000AFFFBu) << "the point of the run's start";
    // The first tick ended over Notepad and injected nothing; the second ended over the app-host
    // window, which gives the single -120.
    EXPECT_EQ(desktop.injected, std::vector<std::int32_t>{-120}) << "the injection follows the cursor";
}

// The window under the cursor is looked at once per tick, after the tick's posts, and decides the injection
// of all of that tick's notches; a window's class is read again only when another window is under the cursor.
TEST_F(DeliveryTest, InjectionFollowsTheWindowUnderTheCursorTickByTick) {
    desktop.windowAt[{500, 500}] = 0x400;
    desktop.classOf[0x400] = u"TaskManagerWindow";
    constexpr ScreenPoint kNotepad{-5, 10}, kAppHost{300, 300}, kTaskManager{500, 500}, kNowhere{1, 1};
    struct Tick {
        ScreenPoint cursor;  // at the tick's end
        int notches;
        std::vector<std::int32_t> injected;
    };
    struct Case {
        const char* what;
        WheelDirection direction;
        std::vector<Tick> ticks;
        int cursorReads, classReads;
    };
    const std::vector<std::int32_t> none, down1{-120}, down2{-120, -120}, up3{120, 120, 120};
    // The last two numbers of a case are cursor reads and class reads. In the first case the
    // middle tick has no notches and does not look, so three ticks make 2 cursor reads, and the
    // unchanged window makes 1 class read. With no window under the cursor, the class of window 0
    // is still asked for once and then remembered.
    const Case cases[] = {
        {"an app-host window all along: every notch injected, its class read once",
         WheelDirection::Up,
         {{kAppHost, 3, up3}, {kAppHost, 0, none}, {kAppHost, 1, {120}}},
         2,
         1},
        {"onto an app-host window between ticks: the next tick injects",
         WheelDirection::Down,
         {{kNotepad, 2, none}, {kAppHost, 2, down2}, {kAppHost, 1, down1}},
         3,
         2},
        {"off it again: the next tick injects nothing",
         WheelDirection::Down,
         {{kAppHost, 2, down2}, {kNotepad, 2, none}},
         2,
         2},
        {"from one shell window to another and back to a plain one: each class read when its window comes",
         WheelDirection::Down,
         {{kAppHost, 1, down1}, {kTaskManager, 1, down1}, {kTaskManager, 1, down1}, {kNotepad, 1, none}},
         4,
         3},
        {"no window under the cursor: posts only",
         WheelDirection::Down,
         {{kNowhere, 2, none}, {kNowhere, 2, none}},
         2,
         1},
        {"ticks without notches look at nothing",
         WheelDirection::Up,
         {{kAppHost, 0, none}, {kAppHost, 0, none}},
         0,
         0},
    };
    for (const auto& c : cases) {
        desktop.posts.clear();
        desktop.cursor = kNotepad;
        const DeliveryTarget target = captureTarget(desktop, desktop.cursor);
        // Capturing the target is not part of the count, which covers the ticks alone.
        desktop.cursorReads = desktop.classReads = 0;
        // A new run for each case, so that no class remembered from the case before can hide a
        // read. The second case ends over the app-host window and the third starts there, yet the
        // third must read the class again.
        RunDelivery run(desktop, target);
        int notches = 0;
        for (std::size_t t = 0; t < c.ticks.size(); ++t) {
            const Tick& tick = c.ticks[t];
            desktop.cursor = kNowhere;  // where the cursor is while the notches go out does not count
            desktop.injected.clear();
            for (int n = 0; n < tick.notches; ++n) run.deliverNotch(c.direction, 0);
            EXPECT_TRUE(desktop.injected.empty()) << c.what << ", tick " << t << ": injected before its end";
            desktop.cursor = tick.cursor;
            run.endTick();
            notches += tick.notches;
            EXPECT_EQ(desktop.injected, tick.injected) << c.what << ", tick " << t;
        }
        EXPECT_EQ(desktop.posts.size(), static_cast<std::size_t>(notches)) << c.what;
        // Posts go to the captured Notepad window whether or not the tick also injects, so
        // injection adds to posting and does not replace it.
        for (const auto& post : desktop.posts) EXPECT_EQ(post.window, 0x100u) << c.what;
        EXPECT_EQ(desktop.cursorReads, c.cursorReads) << c.what;
        EXPECT_EQ(desktop.classReads, c.classReads) << c.what;
    }
}

// With a lookout, a tick hands over its notches once they are posted and looks at nothing itself; the lookout
// makes one look for everything handed over since its last one.
TEST_F(DeliveryTest, ALookoutTakesEachTicksNotchesAndLooksOnceForAllItHolds) {
    // Stores what it is given and injects nothing, so any injection seen during the run would have
    // come from the run itself.
    struct Recorder final : InjectionLookout {
        std::vector<PendingInjections> handed;
        void notchesPosted(const PendingInjections& notches) noexcept override { handed.push_back(notches); }
    } lookout;
    desktop.cursor = {-5, 10};
    const DeliveryTarget target = captureTarget(desktop, desktop.cursor);
    desktop.cursorReads = 0;
    RunDelivery run(desktop, target, lookout);
    for (int notches : {2, 0, 3}) {
        for (int n = 0; n < notches; ++n) run.deliverNotch(WheelDirection::Down, 0);
        run.endTick();
    }
    EXPECT_EQ(desktop.posts.size(), 5u);
    EXPECT_EQ(desktop.cursorReads, 0) << "the run's own thread never looks at the cursor";
    EXPECT_TRUE(desktop.injected.empty());
    ASSERT_EQ(lookout.handed.size(), 2u) << "a tick without notches hands over nothing";
    EXPECT_EQ(lookout.handed[0].down, 2);
    EXPECT_EQ(lookout.handed[1].down, 3);
    EXPECT_EQ(lookout.handed[0].up + lookout.handed[1].up, 0);

    // Two runs' ticks held while the lookout was busy, one of them a run in the other direction that is
    // ending: one look, each notch injected with its own delta.
    struct Held {
        ScreenPoint cursor;
        PendingInjections pending;
        std::vector<std::int32_t> injected;
        int cursorReads;
    };
    // The look is shared by the three rows, as a lookout would keep it between its own looks.
    // Pending {1, 2} means one notch up and two down, which gives 120, -120, -120 after one cursor
    // read. Over Notepad the cursor is read but nothing injected, and with nothing pending it is
    // not read at all.
    CursorWindowLook look;
    for (const auto& [cursor, pending, injected, cursorReads] :
         {Held{{300, 300}, {1, 2}, {120, -120, -120}, 1}, Held{{-5, 10}, {0, 4}, {}, 1},
          Held{{300, 300}, {0, 0}, {}, 0}}) {
        desktop.cursor = cursor;
        desktop.injected.clear();
        desktop.cursorReads = 0;
        injectPending(desktop, look, pending);
        EXPECT_EQ(desktop.injected, injected);
        EXPECT_EQ(desktop.cursorReads, cursorReads);
    }
}

TEST_F(DeliveryTest, PointGoesToTheWindowInTheCoordinatesItSees) {
    // A window that is not DPI aware on a monitor at 150 %: the engine reads (450, 375) where that window
    // sees (300, 250).
    desktop.windowAt[{450, 375}] = 0x300;
    desktop.scalePercentOf[0x300] = 150;
    desktop.cursor = {450, 375};
    const DeliveryTarget target = captureTarget(desktop, desktop.cursor);
    // The point is converted once, at capture. The notch posted later reuses the packed result.
    ASSERT_EQ(desktop.conversions.size(), 1u);
    EXPECT_EQ(desktop.conversions[0].first, 0x300u) << "converted for the window under the cursor";
    EXPECT_EQ(desktop.conversions[0].second.x, 450);
    EXPECT_EQ(desktop.conversions[0].second.y, 375);
    EXPECT_EQ(target.pointParam, pointParam(300, 250));
    RunDelivery run(desktop, target);
    run.deliverNotch(WheelDirection::Up, 0);
    run.endTick();
    ASSERT_EQ(desktop.posts.size(), 1u);
    // 250 is 0x00FA in the high word and 300 is 0x012C in the low word.
    EXPECT_EQ(desktop.posts[0].lParam, 0x00FA012Cu);
}

TEST_F(DeliveryTest, NoWindowUnderTheCursorStillPostsAndInjectsNothing) {
    desktop.cursor = {1, 1};
    const DeliveryTarget target = captureTarget(desktop, desktop.cursor);
    RunDelivery run(desktop, target);
    run.deliverNotch(WheelDirection::Up, 0);
    run.endTick();
    ASSERT_EQ(desktop.posts.size(), 1u);
    // The post goes out with window 0 and is not dropped. Window 0 has no class name here, and an
    // empty name is not an immersive class, so nothing is injected.
    EXPECT_EQ(desktop.posts[0].window, 0u);
    EXPECT_TRUE(desktop.injected.empty());
}

}  // namespace
