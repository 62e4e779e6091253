#include "panel/window_behaviour.h"

#include <gtest/gtest.h>

#include "fake_panel.h"
#include "panel/layout.h"

using namespace kiv::panel;
using namespace kiv::panel::testing;

namespace {

TEST(NearCursorPosition, OpensBesideTheCursorAndStaysOnTheScreen) {
    struct Case {
        Point cursor;
        Size window;
        Size screen;
        Point want;
    };
    const Size design{395, 313};
    const Size fullHd{1920, 1080};
    for (auto [cursor, window, screen, want] : {
             Case{{1850, 1060}, design, fullHd, {1525, 747}},  // tray at the bottom right
             Case{{10, 1060}, design, fullHd, {10, 747}},      // tray at the bottom left
             Case{{1850, 10}, design, fullHd, {1525, 10}},     // taskbar at the top
             Case{{10, 10}, design, fullHd, {10, 10}},
             Case{{1000, 313},
                  design,
                  fullHd,
                  {1000, 313}},  // exactly the window's height above: top at the cursor
             Case{{1000, 314}, design, fullHd, {1000, 1}},
             Case{{1524, 500}, design, fullHd, {1524, 187}},  // right edge one short of the screen's: fits
             Case{{1525, 500}, design, fullHd, {1525, 187}},  // right edge at the screen's: flush
             Case{{1526, 500}, design, fullHd, {1525, 187}},
             // Fits neither to the right nor below, with no room above: bottom at the cursor, off the top.
             Case{{1700, 300}, {395, 900}, fullHd, {1525, -600}},
             Case{{-50, -20}, design, fullHd, {-50, -20}},  // signed: a cursor left of a secondary monitor
             Case{{100, 900}, {593, 470}, fullHd, {100, 430}},  // at 144 DPI
         }) {
        EXPECT_EQ(nearCursorPosition(false, cursor, window, screen), std::optional<Point>(want))
            << cursor.x << "," << cursor.y;
        EXPECT_EQ(nearCursorPosition(true, cursor, window, screen), std::nullopt);
    }
}

TEST(TrayClick, ALeftOrRightClickShowsOnReleaseAndAMiddleClickAloneDoesNot) {
    TrayClick tray;
    // Left click: MouseDown, then Click and MouseUp on the release.
    tray.OptdeckTrayMouseDown(MouseButton::left);
    EXPECT_FALSE(tray.trayArmed());
    tray.OptdeckTrayClick();
    EXPECT_TRUE(tray.OptdeckTrayMouseUp(MouseButton::left));
    EXPECT_FALSE(tray.trayArmed());
    // Right click: armed on the press.
    tray.OptdeckTrayMouseDown(MouseButton::right);
    EXPECT_TRUE(tray.OptdeckTrayMouseUp(MouseButton::right));
    // Middle click alone.
    tray.OptdeckTrayMouseDown(MouseButton::middle);
    EXPECT_FALSE(tray.OptdeckTrayMouseUp(MouseButton::middle));
    // A right press armed the tray: any release shows, a middle one too, and only once.
    tray.OptdeckTrayMouseDown(MouseButton::right);
    EXPECT_TRUE(tray.OptdeckTrayMouseUp(MouseButton::middle));
    EXPECT_FALSE(tray.OptdeckTrayMouseUp(MouseButton::right));
}

// The shell's version 4 reports, in the order it sends them: a left release is followed by NIN_SELECT and a
// right release by WM_CONTEXTMENU at the same point, which show nothing more; from the keyboard the selection
// and the context request come alone and show the window beside the icon.
TEST(TrayClick, ShellEventsShowTheWindowOnceForAClickAndFromTheKeyboard) {
    using E = TrayEvent;
    using S = TrayShow;
    struct Step {
        E event;
        Point anchor;
        S want;
    };
    const Point icon{1200, 1010}, elsewhere{1201, 1010};
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"a left click and its selection",
         {{E::leftDown, icon, S::none}, {E::leftUp, icon, S::atCursor}, {E::select, icon, S::none}}},
        {"a right click and its context request",
         {{E::rightDown, icon, S::none}, {E::rightUp, icon, S::atCursor}, {E::contextMenu, icon, S::none}}},
        {"Enter or Space on the icon",
         {{E::keySelect, icon, S::atAnchor}, {E::keySelect, icon, S::atAnchor}}},
        {"the keyboard's context request", {{E::contextMenu, icon, S::atAnchor}}},
        {"Enter on an icon the mouse selected", {{E::other, icon, S::none}, {E::select, icon, S::atAnchor}}},
        {"a context request after a left release is no echo",
         {{E::leftDown, icon, S::none}, {E::leftUp, icon, S::atCursor}, {E::contextMenu, icon, S::atAnchor}}},
        {"a context request at another point than the right release is no echo",
         {{E::rightDown, icon, S::none},
          {E::rightUp, icon, S::atCursor},
          {E::contextMenu, elsewhere, S::atAnchor}}},
        {"an event in between ends the echo",
         {{E::rightDown, icon, S::none},
          {E::rightUp, icon, S::atCursor},
          {E::other, icon, S::none},
          {E::contextMenu, icon, S::atAnchor}}},
        {"a middle click and a double click show nothing",
         {{E::middleDown, icon, S::none},
          {E::middleUp, icon, S::none},
          {E::doubleClick, icon, S::none},
          {E::select, elsewhere, S::atAnchor}}},
        {"the keyboard's show disarms a right press, as a release does",
         {{E::rightDown, icon, S::none}, {E::keySelect, icon, S::atAnchor}, {E::middleUp, icon, S::none}}},
    };
    for (const auto& c : cases) {
        TrayClick tray;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(tray.onShellEvent(c.steps[i].event, c.steps[i].anchor), c.steps[i].want)
                << c.name << ", step " << i;
    }
}

TEST(TitleDrag, APressWithoutPopupsStartsTheMoveAndTheNextMovementFreezesThePlace) {
    TitleDrag drag;
    EXPECT_TRUE(drag.ImTitleBarMouseDown(false));
    EXPECT_TRUE(drag.titlePressed());
    EXPECT_FALSE(drag.userPlaced());
    // The move loop ate the release: the next movement over the title marks the window as placed.
    drag.ImTitleBarMouseMove(false);
    EXPECT_TRUE(drag.userPlaced());
    drag.ImTitleBarMouseUp();
    EXPECT_FALSE(drag.titlePressed());
    drag.ImTitleBarMouseMove(false);
    EXPECT_TRUE(drag.userPlaced()) << "once placed, for good";
}

TEST(TitleDrag, WhileAPopupIsOpenTheWindowNeitherMovesNorCountsAsPlaced) {
    TitleDrag drag;
    EXPECT_FALSE(drag.ImTitleBarMouseDown(true));
    drag.ImTitleBarMouseMove(true);
    EXPECT_FALSE(drag.userPlaced());
    drag.ImTitleBarMouseUp();
    drag.ImTitleBarMouseMove(false);  // a movement without a press
    EXPECT_FALSE(drag.userPlaced());
}

TEST(PopupsClosedBy, EscOnTheFocusButtonClosesAllAndOnTheWindowOnlyForm5) {
    EXPECT_EQ(popupsClosedBy(KeyTarget::focusButton, 27),
              (std::vector<Popup>{Popup::Form3, Popup::Form4, Popup::Form5, Popup::Form6}));
    EXPECT_EQ(popupsClosedBy(KeyTarget::settingsForm, 27), std::vector<Popup>{Popup::Form5});
    for (wchar_t other : {L'\r', L' ', L'q', L'\x1A', L'\x1C'}) {
        EXPECT_TRUE(popupsClosedBy(KeyTarget::focusButton, other).empty());
        EXPECT_TRUE(popupsClosedBy(KeyTarget::settingsForm, other).empty());
    }
}

// The help icons' rows with the design layout: the window at (500, 300) and the cursor on the icon.
TEST(HelpPopupPosition, TheTopFollowsTheAnchorLabelOfEachRow) {
    struct Case {
        Control icon;
        Popup popup;
        int topBelowWindow;
    };
    for (auto [icon, popup, topBelowWindow] :
         {Case{Control::Image1, Popup::Form3, 75}, Case{Control::Image2, Popup::Form4, 142},
          Case{Control::Image3, Popup::Form5, 192}, Case{Control::Image4, Popup::Form6, 128}}) {
        const HelpIcon* row = helpIconOf(icon);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->popup, popup);
        const Rect anchor = layoutOf(row->anchor).bounds;
        const HelpPlacementInput in{
            {675, 350}, layoutOf(popup).client.width, {0, 1920}, 300, anchor.top, anchor.height, 96};
        EXPECT_EQ(helpPopupPosition(*row, in).y, 300 + topBelowWindow) << nameOf(icon);
    }
    EXPECT_EQ(helpIconOf(Control::bar1), nullptr);
}

TEST(HelpPopupPosition, TheRightEdgeLies100PixelsRightOfTheCursorAndStaysOnTheMonitor) {
    const HelpIcon& row = kHelpIcons[1];  // Form4, 621 wide
    struct Case {
        const char* what;
        int cursorX;
        MonitorSpan monitor;
        int wantLeft;
    };
    for (auto [what, cursorX, monitor, wantLeft] : {
             Case{"room on both sides", 1000, {0, 1920}, 479},
             Case{"right edge one short of the monitor's", 1819, {0, 1920}, 1298},
             Case{"right edge at the monitor's", 1820, {0, 1920}, 1299},
             Case{"near the right edge", 1900, {0, 1920}, 1299},
             Case{"near the left edge", 300, {0, 1920}, 1},
             Case{"exactly at the left edge", 521, {0, 1920}, 1},
             Case{"one right of the left edge", 522, {0, 1920}, 1},
             Case{"two right of the left edge", 523, {0, 1920}, 2},
             Case{"a monitor left of the primary", -1500, {-1920, 1920}, -1919},
             Case{"a monitor right of the primary", 3800, {1920, 1920}, 3219},
             Case{"a monitor narrower than the pop-up", 100, {0, 600}, 1},
         }) {
        const HelpPlacementInput in{{cursorX, 100}, 621, monitor, 0, 0, 0, 96};
        EXPECT_EQ(helpPopupPosition(row, in).x, wantLeft) << what;
    }
}

TEST(HelpPopupPosition, TheDesignsDistancesScaleWithTheMonitorsDpi) {
    const HelpIcon* row = helpIconOf(Control::Image3);  // below set2 by 29
    const Rect anchor = scaled(layoutOf(Control::set2).bounds, 144);
    const HelpPlacementInput in{{1000, 0}, scaled(475, 144), {0, 2880}, 100, anchor.top, anchor.height, 144};
    const Point at = helpPopupPosition(*row, in);
    EXPECT_EQ(at.y, 100 + 219 + 26 + 44);  // 146, 17 and 29 at 1.5 times, rounded
    EXPECT_EQ(at.x, 1000 + 150 - 713);
}

TEST(ShowHelpPopup, OpensOnlyItsOwnPopupAndASecondClickChangesNothing) {
    std::vector<std::wstring> log;
    FakeWindow popups{log};
    const HelpPlacementInput in{{600, 400}, 475, {0, 1920}, 300, 146, 17, 96};
    ShowHelpPopup(popups, *helpIconOf(Control::Image3), in);
    EXPECT_EQ(popups.openPopupSet(), std::set<Popup>{Popup::Form5});
    EXPECT_EQ(popups.popups[Popup::Form5], (Point{225, 492}));

    // Clicking Image3 again with the pop-up open: it neither closes nor moves.
    log.clear();
    ShowHelpPopup(popups, *helpIconOf(Control::Image3), {{900, 100}, 475, {0, 1920}, 0, 146, 17, 96});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(popups.popups[Popup::Form5], (Point{225, 492}));

    // Image2 then: Form4 opens and Form5 closes.
    ShowHelpPopup(popups, *helpIconOf(Control::Image2), in);
    EXPECT_EQ(popups.openPopupSet(), std::set<Popup>{Popup::Form4});
    EXPECT_EQ(log, (std::vector<std::wstring>{L"show Form4", L"hide Form5"}));
    EXPECT_TRUE(anyPopupVisible(popups));
    popups.hidePopup(Popup::Form4);
    EXPECT_FALSE(anyPopupVisible(popups));
}

}  // namespace
