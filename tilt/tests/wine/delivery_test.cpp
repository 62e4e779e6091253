// The delivery with the real Win32 view and actions, driven from this process against the windows of the
// fixture, a process of its own: real window queries, a real join of the fixture thread's input, real posted
// messages.
#include <gtest/gtest.h>

#include "counting_view.h"
#include "tilt/tilt_delivery.h"
#include "tilt/win32/win32_window_view.h"
#include "tilt_test_support.h"

using namespace kiv::tilt;
using namespace kiv::tilt::testing;

namespace {

// Google Test runs the suite functions once per suite, so the fixture process is started for this
// suite and again for the one derived from it, while the view, the actions and the delivery state
// are new for each test. A test builds a scene, sets the focus, places the cursor, tilts and then
// compares the messages that settle() returns.
class RealDelivery : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(fixture.start()); }
    static void TearDownTestSuite() { fixture.stop(); }

    // Indices follow the order of scene.add, so the result is the scene's first window. Each build
    // replaces the previous scene, and handles taken through at() before it no longer apply.
    HWND build(const Scene& scene) {
        EXPECT_TRUE(fixture.build(scene));
        return fixture.window(0);
    }
    HWND at(int index) const { return fixture.window(index); }

    // One tilt with the cursor where the test put it; checks that no join outlives it.
    TiltOutcome tilt(TiltDirection direction, std::int32_t repeatCount) {
        // Two baselines are in use: this one gives the joins of this tilt alone, for lastJoins,
        // while the ones taken when the test object was made check that joins and leaves balance
        // over all tilts of the test so far.
        const std::int32_t joins = view.joins.load();
        const TiltOutcome outcome = deliverTilt(direction, repeatCount, state, view, actions);
        EXPECT_EQ(view.leaves.load() - leavesBefore_, view.joins.load() - joinsBefore_);
        // While joined, this thread's focus query answers for the fixture's thread.
        EXPECT_EQ(GetFocus(), nullptr) << "the join with the fixture's thread was left";
        lastJoins = view.joins.load() - joins;
        return outcome;
    }

    static Fixture fixture;
    win32::Win32WindowView system;
    CountingView view{system};
    win32::Win32TiltActions actions;
    DeliveryState state;
    int lastJoins = 0;

  private:
    // Members are initialized in the order they are declared, so view must stay above these two.
    std::int32_t joinsBefore_ = view.joins.load();
    std::int32_t leavesBefore_ = view.leaves.load();
};

Fixture RealDelivery::fixture;

TEST_F(RealDelivery, FocusWindowWithHorizontalScrollBarGetsLinesOrAPage) {
    Scene scene;
    const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 600, 400);
    const int pane = scene.add("KivPane", frame, kChild, 0, 0, 600, 400);
    // Only the grid has a horizontal scroll bar. Its corner lies at 100 + 0 + 50 = 150 on the
    // screen in both directions, and it is both under the cursor and focused, so the outcome names
    // it twice.
    const int grid = scene.add("KivGrid", pane, kChild | WS_HSCROLL, 50, 50, 400, 300);
    build(scene);
    ASSERT_TRUE(fixture.focus(grid));
    ASSERT_TRUE(placeCursor(pointIn(at(grid), 100, 100)));

    const TiltOutcome outcome = tilt(TiltDirection::Right, 3);
    EXPECT_EQ(outcome.path, TiltPath::FocusScrolls);
    EXPECT_EQ(outcome.underCursor, win32::toWindowId(at(grid)));
    EXPECT_EQ(outcome.thread, fixture.thread());
    EXPECT_EQ(outcome.focus, win32::toWindowId(at(grid)));
    EXPECT_EQ(lastJoins, 1);
    auto events = fixture.settle();
    EXPECT_EQ(events, times(3, {scroll(at(grid), SB_LINERIGHT)})) << describe(events);

    // A count of 3 came out as three line messages above; 11 comes out as a single page message,
    // not as eleven lines or pages.
    tilt(TiltDirection::Left, 11);
    events = fixture.settle();
    EXPECT_EQ(events, std::vector<Event>{scroll(at(grid), SB_PAGELEFT)}) << describe(events);
}

TEST_F(RealDelivery, BlockedWindowsUnderTheCursorGetNothingAndNoJoinIsMade) {
    Scene scene;
    const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 800, 400);
    const int grid = scene.add("KivGrid", frame, kChild | WS_HSCROLL, 0, 0, 800, 200);
    const int list = scene.add("SysListView32", frame, kChild, 0, 200, 200, 200);
    const int tabs = scene.add("SysTabControl32", frame, kChild, 200, 200, 200, 200);
    const int status = scene.add("msctls_statusbar32", frame, kChild, 400, 200, 200, 200);
    const int dialog = scene.add("#32770", frame, kChild, 600, 200, 200, 200);
    build(scene);
    // The focus is on a window that could scroll, so the silence below can only come from the
    // class of the window under the cursor.
    ASSERT_TRUE(fixture.focus(grid));
    for (int blocked : {list, tabs, status, dialog}) {
        ASSERT_TRUE(placeCursor(pointIn(at(blocked), 50, 50)));
        const TiltOutcome outcome = tilt(TiltDirection::Right, 3);
        EXPECT_EQ(outcome.path, TiltPath::BlockedUnderCursor) << blocked;
        // No join at all means the class was enough to decide, before the fixture's focus was
        // asked for.
        EXPECT_EQ(lastJoins, 0) << blocked;
        const auto events = fixture.settle();
        EXPECT_TRUE(events.empty()) << blocked << describe(events);
    }
}

TEST_F(RealDelivery, EditFocusGetsNothingAndTheJoinIsLeft) {
    Scene scene;
    const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 600, 400);
    const int edit = scene.add("Edit", frame, kChild | WS_HSCROLL, 0, 0, 600, 400);
    build(scene);
    ASSERT_TRUE(fixture.focus(edit));
    ASSERT_TRUE(placeCursor(pointIn(at(edit), 100, 100)));
    EXPECT_EQ(tilt(TiltDirection::Right, 3).path, TiltPath::BlockedFocus);
    // The focus belongs to another thread and is learned through a join, so a blocked focus costs
    // one join where a blocked window under the cursor costs none. The edit has WS_HSCROLL, which
    // shows that its class outweighs its style.
    EXPECT_EQ(lastJoins, 1);
    EXPECT_EQ(state.focus, win32::toWindowId(at(edit)));
    EXPECT_TRUE(fixture.settle().empty());
}

// A publishing program's document window in a frame with every kind of descendant the sweep looks for.
class PublisherScene : public RealDelivery {
  protected:
    void SetUp() override {
        Scene scene;
        frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 900, 700);
        document = scene.add("MSWinPub", frame, kChild, 0, 0, 500, 400);
        documentBar = scene.add("ScrollBar", document, kHorizontalBar, 0, 380, 500, 20);
        ois1 = scene.add("OIS Collection Window", frame, kChild, 500, 0, 400, 300);
        bar1 = scene.add("ScrollBar", ois1, kHorizontalBar, 0, 280, 400, 20);
        // No expected list contains a message for or about this vertical bar.
        scene.add("ScrollBar", ois1, kVerticalBar, 380, 0, 20, 280);
        ois2 = scene.add("OIS Collection Window", frame, kChild, 500, 300, 400, 300);
        // Half as wide as its collection window, which leaves room beside it for a cursor that is
        // over the window but not over the bar.
        bar2 = scene.add("NUIScrollbar", ois2, kHorizontalBar, 0, 280, 200, 20);
        sink = scene.add("CtrlNotifySink", frame, kChild, 0, 600, 500, 100);
        sinkBar = scene.add("ScrollBar", sink, kHorizontalBar, 0, 0, 500, 20);
        const int shell = scene.add("Shell Embedding", frame, kChild, 0, 400, 250, 200);
        const int docView = scene.add("Shell DocObject View", shell, kChild, 0, 0, 250, 200);
        browser = scene.add("Internet Explorer_Server", docView, kChild, 0, 0, 250, 200);
        atl = scene.add("ATL:2E8543C0", frame, kChild, 250, 400, 250, 200);
        build(scene);
        ASSERT_TRUE(fixture.focus(document));
    }
    // What the sweep sends for n lines to the right, in the order the system walks the frame's descendants.
    std::vector<Event> sweep(int n) const {
        // The target receives the line message and then the end of the scroll, both carrying the
        // bar's handle.
        const auto pair = [&](int target, int bar) {
            return std::vector<Event>{scroll(at(target), SB_LINERIGHT, at(bar)),
                                      scroll(at(target), SB_ENDSCROLL, at(bar))};
        };
        // The bars in the two collection windows are left out here, because the tests expect one
        // of them separately after the sweep. The document's bar is reported to the frame and to
        // the document; the sink's bar gets the lines itself and is then reported to the frame.
        // For n = 2 that makes 4 + 4 + 2 + 4 + 2 + 2 = 18 messages, for n = 1 nine.
        return times(n, pair(frame, documentBar)) + times(n, pair(document, documentBar)) +
               times(n, {scroll(at(sinkBar), SB_LINERIGHT)}) + times(n, pair(frame, sinkBar)) +
               times(n, {scroll(at(browser), SB_LINERIGHT)}) + times(n, {scroll(at(atl), SB_LINERIGHT)});
    }

    int frame = 0, document = 0, documentBar = 0, ois1 = 0, bar1 = 0, ois2 = 0, bar2 = 0, sink = 0,
        sinkBar = 0, browser = 0, atl = 0;
};

TEST_F(PublisherScene, SweepThenTheLastBarForACursorAboveIt) {
    // On the screen the cursor's collection window starts at y = 100, and the top of the last bar
    // is at 100 + 300 + 280 = 680. A point 50 pixels into the window is far above that, so the
    // last bar is scrolled after the sweep.
    ASSERT_TRUE(placeCursor(pointIn(at(ois1), 100, 50)));
    const TiltOutcome outcome = tilt(TiltDirection::Right, 2);
    EXPECT_EQ(outcome.path, TiltPath::PublisherPath);
    EXPECT_EQ(state.firstBar, win32::toWindowId(at(bar1)));
    EXPECT_EQ(state.lastBar, win32::toWindowId(at(bar2)));
    EXPECT_EQ(state.lastBarTop, screenRect(at(bar2)).top);
    EXPECT_TRUE(state.firstSlotFree);
    const auto events = fixture.settle();
    EXPECT_EQ(events, sweep(2) + times(2, {scroll(at(bar2), SB_LINERIGHT)})) << describe(events);
}

TEST_F(PublisherScene, FirstBarForACursorBelowTheLastBarsTop) {
    const RECT bar = screenRect(at(bar2));
    // The last bar covers x from 600 to 800 with its top at 680, so this is (850, 685): inside the
    // second collection window and 5 pixels below the bar's top. The choice then falls on the
    // first bar, although the cursor is closer to the last one.
    ASSERT_TRUE(placeCursor({bar.right + 50, bar.top + 5}));  // over the collection window, beside its bar
    tilt(TiltDirection::Right, 1);
    const auto events = fixture.settle();
    EXPECT_EQ(events, sweep(1) + std::vector<Event>{scroll(at(bar1), SB_LINERIGHT)}) << describe(events);
}

// Windows walks every top-level window of the desktop, and their descendants, for the descendants of no
// window; Wine walks none, so there this shows only that the rest of the path goes on (the host tests show
// the walk is never asked for).
TEST(RealDeliveryAlone, FocusWindowWithoutParentSweepsNoOtherProgram) {
    Fixture fixture;
    ASSERT_TRUE(fixture.start());
    Scene scene;
    // A top-level document window with the focus, and another top-level window whose child the sweep would
    // reach if it walked the desktop.
    const int document = scene.add("MSWinPub", kTopLevel, kTop, 100, 100, 400, 300);
    const int mdi = scene.add("MDIClient", document, kChild, 0, 0, 400, 300);
    const int other = scene.add("KivOtherProgram", kTopLevel, kTop, 600, 100, 200, 200);
    scene.add("ATL:2E8543C0", other, kChild, 0, 0, 200, 200);
    ASSERT_TRUE(fixture.build(scene));
    ASSERT_TRUE(fixture.focus(document));
    ASSERT_TRUE(placeCursor(pointIn(fixture.window(mdi), 50, 50)));
    win32::Win32WindowView system;
    win32::Win32TiltActions actions;
    DeliveryState state;
    EXPECT_EQ(deliverTilt(TiltDirection::Left, 2, state, system, actions).path, TiltPath::PublisherPath);
    const auto events = fixture.settle();
    // The comparison covers the whole log, so one message to the other program's ATL window would
    // fail it.
    EXPECT_EQ(events, times(2, {scroll(fixture.window(mdi), SB_LINELEFT)})) << describe(events);
    fixture.stop();
}

TEST_F(RealDelivery, CornerProbeFindsADialogOrARibbonBarBelowTheDocument) {
    Scene scene;
    const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 700, 500);
    const int document = scene.add("MSWinPub", frame, kChild, 0, 0, 400, 300);
    // The document's corner point is 4 pixels in from its right edge and 2 below its bottom: (396, 302) here.
    const int dialog = scene.add("#32770", frame, kChild, 350, 290, 100, 60);
    // The corner point (396, 302) is (46, 12) inside the dialog, and this window covers 45 to 46
    // across and 11 to 12 down. Its neighbours begin at x = 47 and y = 13, so a probe one pixel
    // too far right or down would name one of them instead.
    const int button = scene.add("KivProbeTarget", dialog, kChild, 45, 11, 2, 2);
    scene.add("KivProbeTarget", dialog, kChild, 47, 11, 2, 2);
    scene.add("KivProbeTarget", dialog, kChild, 45, 13, 2, 2);
    build(scene);
    ASSERT_TRUE(fixture.focus(document));
    ASSERT_TRUE(placeCursor(pointIn(at(document), 100, 100)));
    tilt(TiltDirection::Left, 11);
    auto events = fixture.settle();
    EXPECT_EQ(events, std::vector<Event>{scroll(at(dialog), SB_PAGELEFT, at(button))}) << describe(events);

    Scene ribbon;
    const int frame2 = ribbon.add("KivTiltFrame", kOnStage, kChild, 100, 100, 700, 500);
    const int document2 = ribbon.add("MSWinPub", frame2, kChild, 0, 0, 400, 300);
    const int holder = ribbon.add("KivRibbon", frame2, kChild, 0, 300, 700, 100);
    const int bar = ribbon.add("NUIScrollbar", holder, kVerticalBar, 390, 0, 20, 100);
    // The thumb covers the corner point, yet the message expected below names the bar and goes to
    // the bar's parent, so the probe has to climb from the thumb to the bar.
    ribbon.add("KivThumb", bar, kChild, 0, 0, 20, 20);
    build(ribbon);
    ASSERT_TRUE(fixture.focus(document2));
    // The cursor is not placed again: it stays where the first scene needed it, and the new
    // document has the same rectangle.
    tilt(TiltDirection::Right, 2);
    events = fixture.settle();
    EXPECT_EQ(events, times(2, {scroll(at(holder), SB_LINERIGHT, at(bar))})) << describe(events);
}

TEST_F(RealDelivery, PublisherPageScrollsTheFocusWithTheWindowBelowThePagesCorner) {
    Scene scene;
    const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 700, 500);
    const int page = scene.add("MSPPage", frame, kChild, 0, 0, 400, 300);
    const int focus = scene.add("KivPane", frame, kChild, 400, 0, 300, 300);
    // Spans the frame's full width directly under the page, so a point just below the page's
    // corner lands in it. The focused pane, to the right of the page, gets the lines with this
    // window's handle, although the cursor is over the page.
    const int below = scene.add("KivStatus", frame, kChild, 0, 300, 700, 40);
    build(scene);
    ASSERT_TRUE(fixture.focus(focus));
    ASSERT_TRUE(placeCursor(pointIn(at(page), 200, 150)));
    EXPECT_EQ(tilt(TiltDirection::Right, 3).path, TiltPath::PageUnderCursor);
    const auto events = fixture.settle();
    EXPECT_EQ(events, times(3, {scroll(at(focus), SB_LINERIGHT, at(below))})) << describe(events);
}

TEST(RealDeliveryAlone, OwnThreadsWindowUnderTheCursorIsNotJoined) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KivOwnWindow";
    RegisterClassExA(&wc);
    // Shown without activation, so that nothing of the desktop's activation changes around it.
    const HWND own =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "KivOwnWindow", "", WS_POPUP | WS_HSCROLL, 1000,
                        700, 200, 200, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(own);
    ShowWindow(own, SW_SHOWNOACTIVATE);
    // The centre of the window, which covers (1000, 700) to (1200, 900). It is topmost so that
    // ordinary windows at that place do not cover it.
    ASSERT_TRUE(placeCursor({1100, 800}));
    win32::Win32WindowView system;
    CountingView view{system};
    win32::Win32TiltActions actions;
    DeliveryState state;
    // A leftover value that the delivery must overwrite; without it, an untouched state could pass
    // the comparison with GetFocus below.
    state.focus = 0x4242;
    const TiltOutcome outcome = deliverTilt(TiltDirection::Right, 3, state, view, actions);
    EXPECT_EQ(outcome.path, TiltPath::OwnThread);
    EXPECT_EQ(outcome.underCursor, win32::toWindowId(own));
    EXPECT_EQ(state.focus, win32::toWindowId(GetFocus())) << "the own thread's focus, asked without a join";
    EXPECT_EQ(view.joins.load(), 0);
    DestroyWindow(own);
}

}  // namespace
