/*
 * Checks which scroll messages and key taps one tilt produces, by running deliverTilt against a
 * modelled desktop and comparing the recorded actions, in order, with the expected ones. A test
 * builds windows, sets cursor and focus, then calls the fixture's tilt(), which also checks that
 * input joins are balanced. The delivery state lives as long as the test, so later tilts see the
 * focus and bars stored by earlier ones. PublisherPath adds an "MSWinPub" focus window, which
 * leads to the descendant sweep, the cursor rules and the corner probe.
 */
#include "tilt/tilt_delivery.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "window_model.h"

using namespace kiv::tilt;
using namespace kiv::tilt::testing;

namespace kiv::tilt {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stand
// in the namespace of TiltAction. A key action has no target or lParam worth printing, so only its
// key and rule appear.
void PrintTo(const TiltAction& a, std::ostream* os) {
    if (a.kind == TiltAction::Kind::Key)
        *os << "key " << static_cast<int>(a.key);
    else
        *os << "scroll to " << a.target << " code " << static_cast<int>(a.code) << " lParam " << a.lParam;
    *os << " rule " << static_cast<int>(a.rule);
}

}  // namespace kiv::tilt

namespace {

constexpr auto Right = TiltDirection::Right;
constexpr auto Left = TiltDirection::Left;
constexpr std::uint32_t kHScroll = 0x00100000;  // WS_HSCROLL
// Zero, so no bit marks a horizontal bar: it shows only in the absence of the other bar type bits,
// which OnlyHorizontalBarsCount checks.
constexpr std::uint32_t kBarHorz = 0x0;         // SBS_HORZ
constexpr std::uint32_t kBarVert = 0x1;         // SBS_VERT

// The arrow key means nothing for a scroll; Left is a fixed filler, so that expected actions are
// complete values.
TiltAction scroll(WindowId target, ScrollCode code, WindowId lParam, TiltRule rule) {
    return {TiltAction::Kind::Scroll, target, code, lParam, ArrowKey::Left, rule};
}
// The counterpart for taps: target, code and lParam are fillers here.
TiltAction key(ArrowKey k, TiltRule rule) {
    return {TiltAction::Kind::Key, kNoWindow, ScrollCode::LineLeft, kNoWindow, k, rule};
}
// Repeats the group as a whole: two times {A, B} gives A B A B, not A A B B, which matters where
// each step is followed by its end code. A count of zero or less gives an empty list.
std::vector<TiltAction> times(int n, const std::vector<TiltAction>& group) {
    std::vector<TiltAction> all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), group.begin(), group.end());
    return all;
}
// Joins expected lists in delivery order; the left operand is a copy, so neither argument changes.
std::vector<TiltAction> operator+(std::vector<TiltAction> a, const std::vector<TiltAction>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A program's frame with one window in it under the cursor; the test decides classes, styles and the focus.
class TiltDelivery : public ::testing::Test {
  protected:
    // Only the recorded actions are cleared. The state and the model's counters carry on, so a
    // test may tilt several times and check what is remembered or how many joins have added up.
    TiltOutcome tilt(TiltDirection direction = Right, std::int32_t repeatCount = 3) {
        out.actions.clear();
        const TiltOutcome outcome = deliverTilt(direction, repeatCount, state, desk, out);
        EXPECT_FALSE(desk.joined()) << "no input join outlives a delivery";
        EXPECT_EQ(desk.joins(), desk.leaves());
        return outcome;
    }
    // The frame and a window of the given class in it, with the cursor over that window.
    WindowId windowUnderCursor(const char* className, std::uint32_t style = 0) {
        // The child lies inside the frame and the cursor inside the child, so the child is hit; a
        // point beyond 1000,800 would hit neither.
        frame = desk.add("Frame", kNoWindow, 0, {0, 0, 1000, 800});
        const WindowId w = desk.add(className, frame, style, {100, 100, 500, 400});
        desk.setCursor({300, 200});
        return w;
    }

    WindowModel desk;
    DeliveryState state;
    ActionList out;
    WindowId frame = kNoWindow;
};

// The focus window here has WS_HSCROLL and would be scrolled, so the empty list shows that the
// class under the cursor is judged first, before the thread's input is joined.
TEST_F(TiltDelivery, ListViewsTabsStatusBarsAndDialogsUnderTheCursorGetNothingAndNoJoin) {
    for (const char* blocked : {"SysListView32", "SysTabControl32", "msctls_statusbar32", "#32770"}) {
        WindowModel fresh;
        // Each class gets an empty desktop, so windows and counts of the turn before cannot affect
        // it.
        desk = fresh;
        const WindowId w = windowUnderCursor(blocked, kHScroll);
        desk.setFocus(kTargetThread, desk.add("OperaWindowClass", w, kHScroll));
        const TiltOutcome outcome = tilt();
        EXPECT_EQ(outcome.path, TiltPath::BlockedUnderCursor) << blocked;
        EXPECT_EQ(outcome.underCursor, w);
        EXPECT_TRUE(out.actions.empty()) << blocked << ": not even a key tap";
        EXPECT_EQ(desk.joins(), 0) << blocked;
    }
}

// A thread can read its own focus without joining any input. The focus is stored all the same,
// although the window's WS_HSCROLL leads to no message.
TEST_F(TiltDelivery, OwnThreadStoresItsFocusAndJoinsNothing) {
    const WindowId w = windowUnderCursor("Engine", kHScroll);
    desk.window(w).thread = kEngineThread;
    desk.setFocus(kEngineThread, w);
    const TiltOutcome outcome = tilt();
    EXPECT_EQ(outcome.path, TiltPath::OwnThread);
    EXPECT_EQ(state.focus, w);
    EXPECT_TRUE(out.actions.empty());
    EXPECT_EQ(desk.joins(), 0);
}

TEST_F(TiltDelivery, FailedJoinSendsNothingAndKeepsTheStoredFocus) {
    const WindowId w = windowUnderCursor("Page", kHScroll);
    desk.setFocus(kTargetThread, w);
    // An arbitrary handle that belongs to no window of the model: finding it unchanged afterwards
    // proves that a refused join leaves the stored focus alone.
    state.focus = 0x4242;
    desk.refuseJoins(true);
    EXPECT_EQ(tilt().path, TiltPath::JoinFailed);
    EXPECT_TRUE(out.actions.empty());
    EXPECT_EQ(state.focus, WindowId{0x4242});

    // Nothing under the cursor at all: there is no thread to join.
    desk.refuseJoins(false);
    // The point lies outside the frame, which ends at 1000,800. The result is the same path as a
    // refused join, and the count stays at zero because refused attempts are not counted.
    desk.setCursor({2000, 2000});
    const TiltOutcome outcome = tilt();
    EXPECT_EQ(outcome.path, TiltPath::JoinFailed);
    EXPECT_EQ(outcome.underCursor, kNoWindow);
    EXPECT_EQ(desk.joins(), 0);
}

// The focus windows carry WS_HSCROLL, so without the block on their classes they would be
// scrolled.
TEST_F(TiltDelivery, NoFocusOrAnEditOrListViewFocusSendsNothing) {
    const WindowId w = windowUnderCursor("Page", kHScroll);
    state.focus = w;
    EXPECT_EQ(tilt().path, TiltPath::NoFocus);
    EXPECT_EQ(state.focus, kNoWindow) << "every delivery that joins replaces the stored focus";
    for (const char* blocked : {"Edit", "SysListView32"}) {
        const WindowId focus = desk.add(blocked, w, kHScroll);
        desk.setFocus(kTargetThread, focus);
        const TiltOutcome outcome = tilt();
        EXPECT_EQ(outcome.path, TiltPath::BlockedFocus) << blocked;
        EXPECT_EQ(outcome.focus, focus);
        EXPECT_EQ(state.focus, focus);
        EXPECT_TRUE(out.actions.empty()) << blocked;
    }
    // One join for the tilt without a focus and one for each of the two blocked classes: the focus
    // is known only after joining, so even these fruitless tilts join.
    EXPECT_EQ(desk.joins(), 3);
}

// Up to 10 the repeat count is the number of line steps; above 10 a single page step replaces
// them. So 10 gives ten LineRight messages and 11 gives one PageRight. Zero and negative counts
// send nothing, but the path is still FocusScrolls. The further style bits on the focus window
// show that WS_HSCROLL is tested as a bit, not by comparing the whole style.
TEST_F(TiltDelivery, FocusWithHorizontalScrollBarStepsByTheRepeatCount) {
    const WindowId w = windowUnderCursor("Page");
    const WindowId focus = desk.add("AnyClass", w, kHScroll | 0x50000000);
    desk.setFocus(kTargetThread, focus);
    struct Case {
        TiltDirection direction;
        std::int32_t n;
        ScrollCode code;
        int messages;
    };
    for (auto [direction, n, code, messages] :
         {Case{Right, 1, ScrollCode::LineRight, 1}, Case{Right, 3, ScrollCode::LineRight, 3},
          Case{Right, 10, ScrollCode::LineRight, 10}, Case{Right, 11, ScrollCode::PageRight, 1},
          Case{Left, 3, ScrollCode::LineLeft, 3}, Case{Left, 10, ScrollCode::LineLeft, 10},
          Case{Left, 100, ScrollCode::PageLeft, 1}, Case{Right, 0, ScrollCode::LineRight, 0},
          Case{Left, -5, ScrollCode::LineLeft, 0}}) {
        const TiltOutcome outcome = tilt(direction, n);
        EXPECT_EQ(outcome.path, TiltPath::FocusScrolls) << n;
        EXPECT_EQ(outcome.underCursor, w);
        EXPECT_EQ(outcome.thread, kTargetThread);
        EXPECT_EQ(outcome.focus, focus);
        EXPECT_EQ(out.actions, times(messages, {scroll(focus, code, kNoWindow, TiltRule::FocusScrolls)}))
            << n;
    }
}

// A tap does not depend on the repeat count: 0, 3 and 11 each give one. It does not end the
// delivery either, so with no scroll rule to follow, the path is NoRule although a key was tapped.
TEST_F(TiltDelivery, KeyRulesTapOnceWhateverTheRepeatCountAndGoOn) {
    const WindowId w = windowUnderCursor("Page");
    struct Case {
        const char* focusClass;
        std::uint32_t style;
        TiltDirection direction;
        std::int32_t n;
        std::vector<TiltAction> want;
    };
    // The Opera class must match whole and in case, while the XPS viewer's class is matched by its
    // prefix and may have anything after it.
    const Case cases[] = {
        {"OperaWindowClass", 0, Right, 3, {key(ArrowKey::Right, TiltRule::OperaKey)}},
        {"OperaWindowClass", 0, Left, 11, {key(ArrowKey::Left, TiltRule::OperaKey)}},
        {"OperaWindowClass", 0, Right, 0, {key(ArrowKey::Right, TiltRule::OperaKey)}},
        {"HwndWrapper[XPSViewer.exe;;", 0, Right, 3, {key(ArrowKey::Right, TiltRule::XpsViewerKey)}},
        {"HwndWrapper[XPSViewer.exe;;7c1a-44ee", 0, Left, 10, {key(ArrowKey::Left, TiltRule::XpsViewerKey)}},
        // The prefix must stand at the very start, and whole.
        {"xHwndWrapper[XPSViewer.exe;;", 0, Right, 3, {}},
        {"HwndWrapper[XPSViewer.exe;", 0, Right, 3, {}},
        {"operawindowclass", 0, Right, 3, {}},
        {"OperaWindowClass2", 0, Right, 3, {}},
        // A focus window with WS_HSCROLL is scrolled and never tapped.
        {"OperaWindowClass",
         kHScroll,
         Right,
         1,
         {scroll(0, ScrollCode::LineRight, 0, TiltRule::FocusScrolls)}},
    };
    for (const auto& [focusClass, style, direction, n, want] : cases) {
        const WindowId focus = desk.add(focusClass, w, style);
        desk.setFocus(kTargetThread, focus);
        const TiltOutcome outcome = tilt(direction, n);
        std::vector<TiltAction> expected = want;
        // The table is built before the focus windows exist, so its scroll row holds 0 as target,
        // and the window of this turn is put in here.
        for (TiltAction& a : expected)
            if (a.kind == TiltAction::Kind::Scroll) a.target = focus;
        EXPECT_EQ(out.actions, expected) << focusClass << " n " << n;
        EXPECT_EQ(outcome.path, style ? TiltPath::FocusScrolls : TiltPath::NoRule) << focusClass;
    }
}

// The Opera focus window has no WS_HSCROLL, so it is tapped first and the delivery then goes on to
// the page rule. The corner point is 4 left of the page's right edge and 2 below its bottom: 500 -
// 4 = 496 and 400 + 2 = 402.
TEST_F(TiltDelivery, PublisherPageUnderTheCursorScrollsTheFocusWithTheWindowBelowItsCorner) {
    const WindowId page = windowUnderCursor("MSPPage");  // 100,100 .. 500,400: the corner point is (496, 402)
    const WindowId focus = desk.add("OperaWindowClass", frame);
    desk.setFocus(kTargetThread, focus);
    WindowId atCorner = kNoWindow;
    // Windows of one pixel at the point and at its four neighbours: an error of one in either
    // direction would pick another window as lParam.
    for (Point p : {Point{495, 402}, Point{497, 402}, Point{496, 401}, Point{496, 403}, Point{496, 402}}) {
        const WindowId probe = desk.add("Probe", frame, 0, {p.x, p.y, p.x + 1, p.y + 1});
        if (p.x == 496 && p.y == 402) atCorner = probe;
    }
    EXPECT_EQ(tilt(Left, 2).path, TiltPath::PageUnderCursor);
    EXPECT_EQ(out.actions,
              std::vector<TiltAction>({key(ArrowKey::Left, TiltRule::OperaKey)}) +
                  times(2, {scroll(focus, ScrollCode::LineLeft, atCorner, TiltRule::PublisherPage)}));

    // The page's corner is the page's own, wherever the focus window lies; nothing there is lParam 0.
    desk.remove(atCorner);
    desk.window(page).rect = {100, 100, 600, 400};
    // The right edge is now 600, so the point moves to (596, 402), away from the remaining probes.
    // The frame is what lies there and becomes lParam, and a count of 11 makes it one page step.
    EXPECT_EQ(tilt(Right, 11).path, TiltPath::PageUnderCursor);
    EXPECT_EQ(out.actions, std::vector<TiltAction>(
                               {key(ArrowKey::Right, TiltRule::OperaKey),
                                scroll(focus, ScrollCode::PageRight, frame, TiltRule::PublisherPage)}));
}

// The window's class matches no rule and it has no WS_HSCROLL. The one join shows that the
// delivery did get as far as looking at the focus.
TEST_F(TiltDelivery, OtherFocusWindowsOutsideAPublisherPageGetNothing) {
    const WindowId w = windowUnderCursor("Chrome_RenderWidgetHostHWND");
    desk.setFocus(kTargetThread, w);
    EXPECT_EQ(tilt().path, TiltPath::NoRule);
    EXPECT_TRUE(out.actions.empty());
    EXPECT_EQ(desk.joins(), 1);
}

// The "MSWinPub" path: a document window as the focus, inside a frame whose descendants the sweep walks.
class PublisherPath : public TiltDelivery {
  protected:
    // The document's style lacks WS_HSCROLL; with it, the focus would be scrolled directly and the
    // sweep never reached. The cursor lies over the document itself and nothing but the frame lies
    // at its corner point, so a test gets no cursor or corner action until it adds a window for
    // one.
    void SetUp() override {
        frame = desk.add("Frame", kNoWindow, 0, {0, 0, 1000, 800});
        document = desk.add("MSWinPub", frame, 0x56000000, {0, 0, 600, 500});
        desk.setFocus(kTargetThread, document);
        desk.setCursor({300, 200});
    }

    WindowId document = kNoWindow;
};

// The ATL window sits two levels below the holder, which shows that the sweep goes deeper than
// direct children. For the browser window, a "Shell Embedding" grandparent or an "AfxWndW" parent
// gives one set of steps, and both together still one. An "XDocs HTMLSurface" or "ATL:304352C0"
// parent gives a set of its own, so with "Shell Embedding" above it there are two: at a count of
// 2, four messages. The names count only in their own place, as the row with the two swapped
// shows.
TEST_F(PublisherPath, AtlAndInternetExplorerDescendantsAreSteppedByTheirParents) {
    const WindowId holder = desk.add("Holder", frame);
    const WindowId atl = desk.add("ATL:2E8543C0", desk.add("Deep", holder));
    struct Case {
        const char* grandparent;
        const char* parent;
        int stepSets;
    };
    const Case cases[] = {{"Shell Embedding", "Pane", 1},
                          {"Pane", "AfxWndW", 1},
                          {"Shell Embedding", "AfxWndW", 1},
                          {"Pane", "XDocs HTMLSurface", 1},
                          {"Pane", "ATL:304352C0", 1},
                          {"Shell Embedding", "XDocs HTMLSurface", 2},
                          {"Shell Embedding", "ATL:304352C0", 2},
                          {"AfxWndW", "Shell Embedding", 0},
                          {"Pane", "Pane", 0}};
    for (auto [grandparent, parent, stepSets] : cases) {
        const WindowId g = desk.add(grandparent, holder);
        const WindowId browser = desk.add("Internet Explorer_Server", desk.add(parent, g));
        EXPECT_EQ(tilt(Right, 2).path, TiltPath::PublisherPath);
        EXPECT_EQ(out.actions, times(2, {scroll(atl, ScrollCode::LineRight, 0, TiltRule::SweepAtl)}) +
                                   times(2 * stepSets, {scroll(browser, ScrollCode::LineRight, 0,
                                                               TiltRule::SweepInternetExplorer)}))
            << grandparent << " / " << parent;
        // The branch goes before the next row, which expects messages for its own browser window
        // alone.
        desk.remove(g);
    }
}

// The bar is not stepped itself: its owners get the message with the bar as lParam, and each step
// is followed by EndScroll. At a count of 3, the frame gets three pairs and then the document
// three, twelve messages in all. At 11 each gets one page step and its end code, and at 0 not even
// an end code is sent.
TEST_F(PublisherPath, HorizontalBarsStepTheFocusParentAndTheFocusWithEndCodes) {
    const WindowId bar = desk.add("ScrollBar", document, kBarHorz | 0x50000000, {0, 480, 600, 500});
    const auto pair = [&](WindowId target, ScrollCode code) {
        return std::vector<TiltAction>{
            scroll(target, code, bar, TiltRule::SweepBarToParents),
            scroll(target, ScrollCode::EndScroll, bar, TiltRule::SweepBarToParents)};
    };
    tilt(Right, 3);
    EXPECT_EQ(out.actions,
              times(3, pair(frame, ScrollCode::LineRight)) + times(3, pair(document, ScrollCode::LineRight)));
    tilt(Left, 11);
    EXPECT_EQ(out.actions, pair(frame, ScrollCode::PageLeft) + pair(document, ScrollCode::PageLeft));
    tilt(Right, 0);
    EXPECT_TRUE(out.actions.empty());

    // A bar elsewhere steps only the focus window's parent; NUIScrollbar bars count as well.
    desk.remove(bar);
    // The bar's own parent is the ribbon, yet the frame is stepped: the target is the parent of
    // the focus window, not that of the bar. The document gets nothing because the bar is not
    // inside it.
    const WindowId nui = desk.add("NUIScrollbar", desk.add("Ribbon", frame), kBarHorz);
    tilt(Right, 1);
    EXPECT_EQ(out.actions, std::vector<TiltAction>(
                               {scroll(frame, ScrollCode::LineRight, nui, TiltRule::SweepBarToParents),
                                scroll(frame, ScrollCode::EndScroll, nui, TiltRule::SweepBarToParents)}));
}

TEST_F(PublisherPath, OnlyHorizontalBarsCount) {
    // SBS_VERT, SBS_SIZEBOX, alignment bits: none of these is a horizontal bar.
    for (std::uint32_t style : {kBarVert, 0x2u, 0x4u, 0x8u, 0x10u | kBarVert})
        desk.add("ScrollBar", document, style);
    // A vertical bar is passed over here too, by the rule for "CtrlNotifySink" as well as by the
    // one for parents.
    desk.add("ScrollBar", desk.add("CtrlNotifySink", frame), kBarVert);
    // Horizontal, but spelled with a small b: class names are compared with case.
    desk.add("Scrollbar", document, kBarHorz);
    tilt(Right, 3);
    EXPECT_TRUE(out.actions.empty());
}

// Two rules apply to the same bar in turn. First it gets its own two steps, with no lParam and no
// end code; then the frame gets two pairs naming it. The NUIScrollbar gets only the second
// treatment, so the whole is 2 + 4 + 4 = 10 messages.
TEST_F(PublisherPath, BarUnderCtrlNotifySinkIsSteppedItselfAndThenThroughTheParents) {
    const WindowId sink = desk.add("CtrlNotifySink", frame);
    const WindowId bar = desk.add("ScrollBar", sink, kBarHorz);
    const WindowId nui = desk.add("NUIScrollbar", sink, kBarHorz);  // rule 3 is for "ScrollBar" alone
    tilt(Left, 2);
    const auto pair = [&](WindowId b) {
        return std::vector<TiltAction>{scroll(frame, ScrollCode::LineLeft, b, TiltRule::SweepBarToParents),
                                       scroll(frame, ScrollCode::EndScroll, b, TiltRule::SweepBarToParents)};
    };
    EXPECT_EQ(out.actions, times(2, {scroll(bar, ScrollCode::LineLeft, 0, TiltRule::SweepNotifySinkBar)}) +
                               times(2, pair(bar)) + times(2, pair(nui)));
}

// The sweep stores the first and the last bar it meets under such windows and does not step their
// parents. The cursor then chooses: below the top edge of the last bar it takes the first bar,
// otherwise the last. With that edge at 780, a cursor at 780 picks barB and one at 781 picks barA.
TEST_F(PublisherPath, BarsUnderOisCollectionWindowsAreRecordedAndTheCursorPicksFirstOrLast) {
    const WindowId ois1 = desk.add("OIS Collection Window", frame, 0, {600, 0, 1000, 400});
    const WindowId barA = desk.add("ScrollBar", ois1, kBarHorz, {600, 380, 1000, 400});
    const WindowId ois2 = desk.add("OIS Collection Window", frame, 0, {600, 400, 1000, 800});
    const WindowId barB = desk.add("ScrollBar", ois2, kBarHorz, {600, 780, 700, 800});
    struct Case {
        std::int32_t cursorY;
        WindowId want;
    };
    for (auto [y, want] :
         {Case{100, barB}, Case{779, barB}, Case{780, barB}, Case{781, barA}, Case{790, barA}}) {
        // At x = 900 the cursor is right of barB, which ends at 700, so it hits the collection
        // window and not the bar.
        desk.setCursor({900, y});
        EXPECT_EQ(tilt(Right, 2).path, TiltPath::PublisherPath);
        EXPECT_EQ(state.firstBar, barA) << y;
        EXPECT_EQ(state.lastBar, barB) << y;
        EXPECT_EQ(state.lastBarTop, 780) << y;
        EXPECT_EQ(state.recordedCursorY, y) << y;
        EXPECT_TRUE(state.firstSlotFree) << "the cursor rule frees the first slot";
        EXPECT_EQ(out.actions, times(2, {scroll(want, ScrollCode::LineRight, 0, TiltRule::OisCollection)}))
            << y;
    }

    // A third bar in the same sweep replaces the last one.
    const WindowId barC = desk.add("NUIScrollbar", ois2, kBarHorz, {700, 700, 800, 720});
    // The last bar's top edge is now 700 and the cursor at 710 is below it, so the first bar is
    // stepped.
    desk.setCursor({900, 710});
    tilt(Left, 1);
    EXPECT_EQ(state.lastBar, barC);
    EXPECT_EQ(state.lastBarTop, 700);
    EXPECT_EQ(out.actions,
              std::vector<TiltAction>({scroll(barA, ScrollCode::LineLeft, 0, TiltRule::OisCollection)}));
}

// The slot for the first bar outlives a tilt. Once filled, it takes no other bar until a tilt over
// a collection window frees it, and until then newly found bars go into the last slot.
TEST_F(PublisherPath, FirstSlotStaysTakenUntilACursorRuleFreesIt) {
    const WindowId ois = desk.add("OIS Collection Window", frame, 0, {600, 0, 1000, 800});
    const WindowId barA = desk.add("ScrollBar", ois, kBarHorz, {600, 100, 1000, 120});

    // Right after start: no bar was ever recorded, the cursor rule has no target but frees the slot.
    desk.setCursor({900, 500});
    // Made vertical, the bar is passed over by the sweep, so nothing is recorded although a
    // collection window is under the cursor.
    desk.window(barA).style = kBarVert;
    EXPECT_EQ(tilt().path, TiltPath::PublisherPath);
    EXPECT_TRUE(out.actions.empty());
    EXPECT_TRUE(state.firstSlotFree);

    // With the cursor elsewhere the first slot stays taken, and later sweeps record into the last one.
    desk.window(barA).style = kBarHorz;
    // The document is under the cursor now, so the sweep records barA but no cursor rule runs to
    // free the slot.
    desk.setCursor({300, 200});
    tilt();
    EXPECT_EQ(state.firstBar, barA);
    EXPECT_FALSE(state.firstSlotFree);
    desk.remove(barA);
    const WindowId barB = desk.add("ScrollBar", ois, kBarHorz, {600, 600, 1000, 620});
    desk.setCursor({300, 250});
    tilt();
    EXPECT_EQ(state.firstBar, barA) << "the first bar keeps its old handle";
    EXPECT_EQ(state.lastBar, barB);
    EXPECT_EQ(state.recordedCursorY, 250);
    EXPECT_FALSE(state.firstSlotFree);

    // n = 0 sends nothing, and the cursor rule still frees the slot.
    desk.setCursor({900, 700});
    tilt(Right, 0);
    EXPECT_TRUE(out.actions.empty());
    EXPECT_TRUE(state.firstSlotFree);
    // The slot was freed by the tilt before, so this sweep records barB as the first bar. The last
    // bar is still barB with its top at 600, and the cursor at 700 is below that, so the first bar
    // is chosen.
    tilt(Right, 1);
    EXPECT_EQ(state.firstBar, barB);
    EXPECT_EQ(out.actions,
              std::vector<TiltAction>({scroll(barB, ScrollCode::LineRight, 0, TiltRule::OisCollection)}));
}

// The cursor at 10 is below the edge at -50, so the first bar is due. Compared unsigned, -50 would
// be a huge number, the cursor would seem to be above it, and barB would be stepped instead.
TEST_F(PublisherPath, CursorAndBarTopAreComparedSigned) {
    // A monitor above the main one: the bar's top edge is negative.
    desk.window(frame).rect = {0, -400, 1000, 800};
    const WindowId ois = desk.add("OIS Collection Window", frame, 0, {600, -400, 1000, 800});
    const WindowId barA = desk.add("ScrollBar", ois, kBarHorz, {600, -380, 1000, -360});
    const WindowId barB = desk.add("ScrollBar", ois, kBarHorz, {600, -50, 1000, -30});
    desk.setCursor({900, 10});
    tilt(Right, 1);
    EXPECT_EQ(state.lastBarTop, -50);
    EXPECT_EQ(out.actions,
              std::vector<TiltAction>({scroll(barA, ScrollCode::LineRight, 0, TiltRule::OisCollection)}));
    // Above the edge, since -200 is less than -50: the last bar is chosen.
    desk.setCursor({900, -200});
    tilt(Right, 1);
    EXPECT_EQ(out.actions,
              std::vector<TiltAction>({scroll(barB, ScrollCode::LineRight, 0, TiltRule::OisCollection)}));
}

// The window lies to the right of the document, which ends at x = 600, so the cursor hits it and
// not the focus window. It is stepped itself, with lParam 0.
TEST_F(PublisherPath, TreeViewAndMdiClientUnderTheCursorAreStepped) {
    for (const char* cursorClass : {"SysTreeView32", "MDIClient"}) {
        const WindowId under = desk.add(cursorClass, frame, 0, {700, 100, 900, 300});
        desk.setCursor({800, 200});
        tilt(Left, 2);
        const TiltRule rule =
            std::string_view(cursorClass) == "MDIClient" ? TiltRule::MdiClient : TiltRule::TreeView;
        EXPECT_EQ(out.actions, times(2, {scroll(under, ScrollCode::LineLeft, 0, rule)})) << cursorClass;
        desk.remove(under);
    }
}

// The point hits the button. Its parent, the dialog, is the window stepped, and the button goes
// along as lParam.
TEST_F(PublisherPath, CornerProbeFindsADialogOrARibbonBarBelowTheFocusWindow) {
    // The document spans 0,0 .. 600,500: its corner point is (596, 502).
    const WindowId dialog = desk.add("#32770", frame, 0, {550, 490, 650, 560});
    const WindowId button = desk.add("Button", dialog, 0, {590, 500, 600, 510});
    tilt(Right, 11);
    EXPECT_EQ(out.actions, std::vector<TiltAction>(
                               {scroll(dialog, ScrollCode::PageRight, button, TiltRule::CornerDialog)}));
    desk.remove(dialog);

    const WindowId ribbon = desk.add("Ribbon", frame, 0, {0, 500, 1000, 560});
    const WindowId nui =
        desk.add("NUIScrollbar", ribbon, 0x1, {500, 500, 700, 520});  // not horizontal: no rule 4
    // The point now hits the thumb, one level deeper than the scrollbar. The thumb's parent is the
    // "NUIScrollbar", so the step goes to the ribbon above that, with the scrollbar as lParam.
    const WindowId thumb = desk.add("Thumb", nui, 0, {590, 501, 610, 519});
    (void)thumb;
    tilt(Left, 1);
    EXPECT_EQ(out.actions, std::vector<TiltAction>(
                               {scroll(ribbon, ScrollCode::LineLeft, nui, TiltRule::CornerNuiScrollbar)}));
}

// Sets up one window for each stage, so that the list shows their order: the sweep first, then the
// window under the cursor, then the corner of the focus window. A rule that matches does not stop
// the later stages.
TEST_F(PublisherPath, AllRulesOfOneDeliveryInOrder) {
    const WindowId atl = desk.add("ATL:2E8543C0", frame, 0, {700, 0, 800, 50});
    const WindowId mdi = desk.add("MDIClient", frame, 0, {700, 100, 900, 300});
    const WindowId dialog = desk.add("#32770", frame, 0, {550, 490, 650, 560});
    const WindowId edit = desk.add("Edit", dialog, 0, {560, 495, 640, 520});
    desk.setCursor({800, 200});
    tilt(Right, 1);
    EXPECT_EQ(out.actions,
              std::vector<TiltAction>({scroll(atl, ScrollCode::LineRight, 0, TiltRule::SweepAtl),
                                       scroll(mdi, ScrollCode::LineRight, 0, TiltRule::MdiClient),
                                       scroll(dialog, ScrollCode::LineRight, edit, TiltRule::CornerDialog)}));
}

// Enumerating the children of a null parent walks the top-level windows of the whole desktop, so a
// focus window without a parent must skip the sweep. The cursor rule needs no parent and still
// steps the MDIClient.
TEST_F(PublisherPath, FocusWindowWithoutParentSweepsNothing) {
    // Another program's top-level window with children the sweep would post into.
    const WindowId other = desk.add("OtherProgram", kNoWindow, 0, {0, 0, 10, 10}, 99);
    desk.add("ATL:2E8543C0", other);
    desk.add("ScrollBar", desk.add("CtrlNotifySink", other), kBarHorz);
    const WindowId lone = desk.add("MSWinPub", kNoWindow, 0, {0, 0, 600, 500});
    const WindowId mdi = desk.add("MDIClient", lone, 0, {100, 100, 300, 300});
    desk.setFocus(kTargetThread, lone);
    desk.setCursor({200, 200});
    EXPECT_EQ(tilt(Right, 2).path, TiltPath::PublisherPath);
    EXPECT_EQ(desk.desktopWalks(), 0);
    EXPECT_EQ(out.actions, times(2, {scroll(mdi, ScrollCode::LineRight, 0, TiltRule::MdiClient)}));
}

// The scene brings many rules into one delivery, to have many points at which it can fail. An
// input join left behind would keep the two threads' input tied together after the tilt.
TEST_F(PublisherPath, EveryWayOutLeavesTheJoinAnExceptionIncluded) {
    const WindowId ois = desk.add("OIS Collection Window", frame, 0, {600, 0, 1000, 800});
    desk.add("ScrollBar", ois, kBarHorz, {600, 100, 1000, 120});
    desk.add("ScrollBar", document, kBarHorz, {0, 480, 600, 500});
    desk.add("Internet Explorer_Server", desk.add("AfxWndW", frame));
    desk.add("Button", desk.add("#32770", frame, 0, {550, 490, 650, 560}), 0, {590, 500, 600, 510});
    desk.setCursor({900, 500});
    tilt();
    const int queries = desk.queries();
    // Guards the loop below: if the scene no longer reached most of the rules, few failure points
    // would be tried and the test would still pass.
    ASSERT_GT(queries, 30);
    for (int k = 1; k <= queries; ++k) {
        const int joinsBefore = desk.joins();
        // Each turn starts from the same state as the counted delivery, so that query k falls at
        // the same step.
        state = {};
        desk.throwAtQuery(k);
        // Called directly, because the checks in tilt() come after the call and an exception would
        // skip them.
        EXPECT_THROW(deliverTilt(Right, 3, state, desk, out), std::runtime_error) << k;
        EXPECT_FALSE(desk.joined()) << "query " << k;
        EXPECT_EQ(desk.joins(), desk.leaves()) << "query " << k;
        // The first queries may come before the join, so the exact count is required only from the
        // seventh on; the balance of joins and leaves is checked for each k.
        if (k > 6) {
            EXPECT_EQ(desk.joins(), joinsBefore + 1) << "query " << k << " came after the join";
        }
    }
    // Turns the failing queries off, so that the exception expected below can only come from the
    // actions.
    desk.throwAtQuery(0);

    // Fails at the receiving end instead: the first message or tap throws, at a moment when the
    // input is joined.
    struct FailingActions final : TiltActions {
        void postScroll(WindowId, ScrollCode, WindowId, TiltRule) override { throw std::bad_alloc(); }
        void tapKey(ArrowKey, TiltRule) override { throw std::bad_alloc(); }
    } failing;
    EXPECT_THROW(deliverTilt(Right, 3, state, desk, failing), std::bad_alloc);
    EXPECT_FALSE(desk.joined());
}

}  // namespace
