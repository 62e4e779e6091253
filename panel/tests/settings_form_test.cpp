/*
 * Runs a SettingsForm against a fake registry key and a fake window and checks what it stores,
 * shows and reports. Both fakes append to one log, so a test can compare the order of registry and
 * control calls as well as their results. A test fills key.values directly, which leaves no line
 * in the log, then calls LoadSettings or a click or slider handler. Where the form itself is used
 * to set up a state, the log is cleared before the step under test, because writes() reports what
 * the log holds.
 */
#include "panel/settings_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_panel.h"

using namespace kiv::panel;
using namespace kiv::panel::testing;

namespace {

using Log = std::vector<std::wstring>;

class SettingsFormTest : public ::testing::Test {
  protected:
    // Members are built in the order they are declared: the log must stand before the two fakes
    // that are given it, and the form comes last because it is built from them.
    Log log;
    FakeKey key{log};
    FakeWindow window{log};
    SettingsForm form{key, window, window};

    void store(std::uint32_t enabled, std::uint32_t threshold, std::uint32_t speed, std::uint32_t stop) {
        key.values = {
            {L"Enabled", {enabled}}, {L"Threshold", {threshold}}, {L"Speed", {speed}}, {L"Stop", {stop}}};
    }
    // The error text of the RegistryError that f throws; empty when it throws none.
    template <typename F>
    std::wstring errorOf(F f) {
        try {
            f();
        } catch (const RegistryError& error) {
            return error.text();
        }
        return L"";
    }
    std::vector<int> positions() {
        return {form.position(Control::bar1), form.position(Control::bar2), form.position(Control::bar3)};
    }
    std::vector<int> shownPositions() {
        return {window.sliders[Control::bar1], window.sliders[Control::bar2], window.sliders[Control::bar3]};
    }
    bool sawControlCalls() {
        return std::any_of(log.begin(), log.end(), [](const std::wstring& line) {
            return !line.starts_with(L"open") && !line.starts_with(L"close") && !line.starts_with(L"read") &&
                   !line.starts_with(L"write");
        });
    }
};

TEST_F(SettingsFormTest, FirstLoadWritesTheDefaultsInOrderAndTouchesNoControl) {
    key.values = {{L"Threshold", {6}}};  // anything but Enabled is no sign of an earlier load
    // Without Enabled the load takes the first-time path: the stored Threshold of 6 is overwritten
    // with 0 and not shown. The sliders already stand at 0, 3, 4, the same numbers as the
    // defaults, so none has to move.
    form.LoadSettings();
    EXPECT_EQ(log, (Log{L"open", L"write Enabled=1", L"write Threshold=0", L"write Speed=3", L"write Stop=4",
                        L"close"}));
    EXPECT_FALSE(sawControlCalls());
    EXPECT_EQ(positions(), (std::vector<int>{0, 3, 4}));
}

TEST_F(SettingsFormTest, StoredValuesAreShownClampedAndOnlyAMovedSliderWritesBack) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> before;  // slider positions before the load
        std::uint32_t threshold, speed, stop;
        std::vector<int> after;
        Log writes;
    };
    // Numbers are read as signed 32-bit values and then clamped to 0..7, so 0x80000000 becomes 0
    // and 0x7FFFFFFF becomes 7. The comparison with the slider comes after the clamp: a stored 9
    // moves a slider from 0 to 7 and writes 7, but with the slider at 7 already nothing moves and
    // the 9 stays in the key.
    const Case cases[] = {
        {"threshold 9 from 0", {0, 3, 4}, 9, 3, 4, {7, 3, 4}, {L"write Threshold=7"}},
        {"threshold 9 at 7 already", {7, 3, 4}, 9, 3, 4, {7, 3, 4}, {}},
        {"speed 0xFFFFFFFF reads as -1", {0, 3, 4}, 0, 0xFFFFFFFF, 4, {0, 0, 4}, {L"write Speed=0"}},
        {"speed -1 at 0 already", {0, 0, 4}, 0, 0xFFFFFFFF, 4, {0, 0, 4}, {}},
        {"most negative", {0, 3, 4}, 0, 3, 0x80000000, {0, 3, 0}, {L"write Stop=0"}},
        {"largest positive", {0, 3, 4}, 0x7FFFFFFF, 3, 4, {7, 3, 4}, {L"write Threshold=7"}},
        {"design state", {0, 3, 4}, 0, 3, 4, {0, 3, 4}, {}},
        {"all in range, all moved",
         {0, 3, 4},
         5,
         6,
         1,
         {5, 6, 1},
         {L"write Threshold=5", L"write Speed=6", L"write Stop=1"}},
    };
    for (const auto& c : cases) {
        Log caseLog;
        FakeKey caseKey{caseLog};
        FakeWindow caseWindow{caseLog};
        SettingsForm caseForm{caseKey, caseWindow, caseWindow};
        caseKey.values = {{L"Enabled", {1}},
                          {L"Threshold", {c.before[0]}},
                          {L"Speed", {c.before[1]}},
                          {L"Stop", {c.before[2]}}};
        // This load only brings the sliders to c.before. It can write too, so the log is cleared
        // after it.
        caseForm.LoadSettings();
        caseLog.clear();
        caseKey.values = {
            {L"Enabled", {1}}, {L"Threshold", {c.threshold}}, {L"Speed", {c.speed}}, {L"Stop", {c.stop}}};
        caseForm.LoadSettings();
        EXPECT_EQ((std::vector<int>{caseForm.position(Control::bar1), caseForm.position(Control::bar2),
                                    caseForm.position(Control::bar3)}),
                  c.after)
            << c.what;
        EXPECT_EQ((std::vector<int>{caseWindow.sliders[Control::bar1], caseWindow.sliders[Control::bar2],
                                    caseWindow.sliders[Control::bar3]}),
                  c.after)
            << c.what;
        EXPECT_EQ(caseKey.writes(), c.writes) << c.what;
        // Clearing the log does not reset openCount, so 2 covers both loads. A slider moved by a
        // load writes through the key the load already has open.
        EXPECT_EQ(caseKey.openCount, 2) << c.what << ": one open per load, the sliders' writes included";
        EXPECT_FALSE(caseKey.isOpen) << c.what;
    }
}

TEST_F(SettingsFormTest, AllThreeValuesAreReadBeforeAnySliderMoves) {
    store(1, 9, 0xFFFFFFFF, 6);
    form.LoadSettings();
    const auto at = [&](const std::wstring& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    // With 9, -1 and 6 stored, the sliders go to 7, 0 and 6. The write belongs to the move:
    // Threshold=7 is stored before bar2 is touched, so a failing write can stop the load between
    // two sliders.
    EXPECT_LT(at(L"read Stop"), at(L"slider bar1=7"));
    EXPECT_LT(at(L"slider bar1=7"), at(L"write Threshold=7"));
    EXPECT_LT(at(L"write Threshold=7"), at(L"slider bar2=0"));
    EXPECT_LT(at(L"slider bar2=0"), at(L"slider bar3=6"));
    EXPECT_EQ(log.back(), L"close");
}

TEST_F(SettingsFormTest, EnabledZeroIsOffAndAnyOtherNumberIsOnWithoutRewriting) {
    for (std::uint32_t enabled : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        log.clear();
        // The sliders already stand at 0, 3 and 4, so a write here could come only from Enabled. A
        // stored 2 must stay 2 and not be turned into 1.
        store(enabled, 0, 3, 4);
        form.LoadSettings();
        const bool on = enabled != 0;
        EXPECT_EQ(window.visible[Control::imON], on) << enabled;
        EXPECT_EQ(window.visible[Control::imOFF], !on) << enabled;
        EXPECT_EQ(window.disabled.contains(Control::bar1), !on) << enabled;
        EXPECT_TRUE(key.writes().empty()) << enabled;
        EXPECT_EQ(key.values[L"Enabled"].number, enabled);
    }
}

TEST_F(SettingsFormTest, AValueThatCannotBeReadStopsTheLoadWithItsError) {
    struct Case {
        const char* what;
        std::wstring name;
        bool wrongType;  // else missing
        std::wstring error;
        // Enabled is read and applied before the slider values, so a fault in one of those finds
        // the switch already set. Enabled with the wrong type stops the load earlier, and it does
        // not count as missing, so no defaults are written.
        bool switchApplied;
    };
    const Case cases[] = {
        {"missing Stop", L"Stop", false, L"Failed to get data for 'Stop'", true},
        {"missing Threshold", L"Threshold", false, L"Failed to get data for 'Threshold'", true},
        {"Speed as a string", L"Speed", true, L"Invalid data type for 'Speed'", true},
        {"Enabled as a string", L"Enabled", true, L"Invalid data type for 'Enabled'", false},
    };
    for (const auto& c : cases) {
        Log caseLog;
        FakeKey caseKey{caseLog};
        FakeWindow caseWindow{caseLog};
        SettingsForm caseForm{caseKey, caseWindow, caseWindow};
        // The 6s differ from the starting 0, 3, 4, so a slider moved before the failure would show
        // in the positions.
        caseKey.values = {{L"Enabled", {0}}, {L"Threshold", {6}}, {L"Speed", {6}}, {L"Stop", {6}}};
        if (c.wrongType)
            caseKey.values[c.name].dword = false;
        else
            caseKey.values.erase(c.name);
        std::wstring error;
        try {
            caseForm.LoadSettings();
        } catch (const RegistryError& e) {
            error = e.text();
        }
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(caseWindow.visible[Control::imOFF], c.switchApplied) << c.what;
        EXPECT_EQ((std::vector<int>{caseForm.position(Control::bar1), caseForm.position(Control::bar2),
                                    caseForm.position(Control::bar3)}),
                  (std::vector<int>{0, 3, 4}))
            << c.what;
        EXPECT_TRUE(caseKey.writes().empty()) << c.what;
        EXPECT_FALSE(caseKey.isOpen) << c.what;
    }
}

TEST_F(SettingsFormTest, AFailedWriteOfAMovedSliderStopsTheLoadAndTheSliderKeepsItsPlace) {
    // bar1 moves from 0 to 6 before its write fails, and the move is not taken back in the form or
    // the window. bar2 and bar3 stay at 3 and 4 because the error ends the load before their turn.
    store(1, 6, 6, 6);
    key.failingWrites = {L"Threshold"};
    EXPECT_EQ(errorOf([&] { form.LoadSettings(); }), L"Failed to set data for 'Threshold'");
    EXPECT_EQ(positions(), (std::vector<int>{6, 3, 4}));
    EXPECT_EQ(shownPositions(), (std::vector<int>{6, 3, 4}));
    EXPECT_FALSE(key.isOpen);

    // With Enabled gone the load starts writing defaults and fails at the first one. Enabled stays
    // absent, so the next load would take the first-time path again.
    key.failingWrites = {L"Enabled"};
    key.values.erase(L"Enabled");
    EXPECT_EQ(errorOf([&] { form.LoadSettings(); }), L"Failed to set data for 'Enabled'");
    EXPECT_FALSE(key.values.contains(L"Enabled"));
}

TEST_F(SettingsFormTest, AKeyThatCannotBeOpenedLeavesEverythingAsItIs) {
    key.openFails = true;
    store(0, 7, 7, 7);
    // A failed open is not an error to the caller: nothing is thrown, and no close follows the
    // open.
    form.LoadSettings();
    EXPECT_EQ(log, (Log{L"open"}));

    // The switch still shows the user's choice although nothing was stored.
    log.clear();
    form.imONClick();
    EXPECT_TRUE(window.visible[Control::imOFF]);
    EXPECT_TRUE(window.disabled.contains(Control::bar1));
    form.sliderMoved(Control::bar1, 5);
    EXPECT_EQ(form.position(Control::bar1), 5);
    EXPECT_TRUE(key.writes().empty());
    EXPECT_EQ(key.values[L"Enabled"].number, 0u);
}

TEST_F(SettingsFormTest, ALoadWhileTheSessionIsLockedTouchesNothing) {
    store(0, 7, 7, 7);
    form.sessionLocked = true;
    form.LoadSettings();
    // An empty key would make an unlocked load write the defaults, so the empty log shows that the
    // lock is tested before the key is opened.
    key.values.clear();
    form.LoadSettings();
    EXPECT_TRUE(log.empty());
    form.sessionLocked = false;
    form.LoadSettings();
    EXPECT_FALSE(log.empty());
}

TEST_F(SettingsFormTest, SwitchingOffWritesFirstThenGreysTheGroupAndClosesTheSlidersPopups) {
    store(1, 2, 3, 4);
    form.LoadSettings();
    window.openPopups({Popup::Form3, Popup::Form5, Popup::Form6});
    log.clear();
    form.imONClick();
    // The whole log is compared, so the order counts: the switch pictures change, Enabled=0 is
    // stored, and only then is the group greyed. Form4 has no hide line because it was not open.
    const Log want{
        L"hide imON",
        L"show imOFF",
        L"open",
        L"write Enabled=0",
        L"close",
        L"thumb off bar1",
        L"disable bar1",
        L"thumb off bar2",
        L"disable bar2",
        L"thumb off bar3",
        L"disable bar3",
        L"disable set1",
        L"disable set1_1",
        L"disable set2",
        L"disable set3",
        L"disable set4",
        L"disable set5",
        L"disable set6",
        L"disable set7",
        L"disable set8",
        L"disable set9",
        L"disable set10",
        L"disable LabDefault",
        L"disable Imdef",
        L"disable Image2",
        L"disable Image3",
        L"disable Image4",
        L"picture Image2=Imdisable",
        L"picture Image3=Imdisable",
        L"picture Image4=Imdisable",
        L"hide Form5",
        L"hide Form6",
    };
    EXPECT_EQ(log, want);
    EXPECT_EQ(window.openPopupSet(), std::set<Popup>{Popup::Form3});
    // What stays usable while off.
    for (Control c : {Control::imON, Control::imOFF, Control::LavVScroll, Control::LabON, Control::LabOFF,
                      Control::Image1, Control::ImTitleBar, Control::ImTitle, Control::Imclose})
        EXPECT_FALSE(window.disabled.contains(c)) << nameOf(c);
}

TEST_F(SettingsFormTest, SwitchingOnAgainRestoresTheGroupAtItsPositionsAndWritesOnlyEnabled) {
    store(1, 2, 5, 6);
    form.LoadSettings();
    form.imONClick();
    window.openPopups({Popup::Form3});
    log.clear();
    form.imOFFClick();
    EXPECT_EQ(key.writes(), Log{L"write Enabled=1"});
    EXPECT_TRUE(window.disabled.empty());
    EXPECT_TRUE(window.thumbless.empty());
    EXPECT_EQ(window.pictures[Control::Image4], Artwork::helpEnabled);
    EXPECT_EQ(positions(), (std::vector<int>{2, 5, 6}));
    EXPECT_EQ(window.openPopupSet(), std::set<Popup>{Popup::Form3});
    EXPECT_TRUE(window.visible[Control::imON]);
    EXPECT_FALSE(window.visible[Control::imOFF]);
}

TEST_F(SettingsFormTest, AFailedSwitchWriteIsReportedAndTheGroupStillFollowsTheSwitch) {
    store(1, 0, 3, 4);
    key.failingWrites = {L"Enabled"};
    // The write comes before the greying, yet the group is grey when the error arrives. The form
    // therefore has to hold the exception back until the controls agree with the switch.
    EXPECT_EQ(errorOf([&] { form.imONClick(); }), L"Failed to set data for 'Enabled'");
    EXPECT_TRUE(window.visible[Control::imOFF]);
    EXPECT_TRUE(window.disabled.contains(Control::bar2));
    EXPECT_FALSE(key.isOpen);
    EXPECT_EQ(errorOf([&] { form.imOFFClick(); }), L"Failed to set data for 'Enabled'");
    EXPECT_TRUE(window.disabled.empty());
}

TEST_F(SettingsFormTest, ResetMovesBar3ThenBar2ThenBar1AndWritesOnlyWhatMoved) {
    struct Case {
        std::vector<int> from;
        Log writes;
    };
    // The cases share one form, and each reset leaves 0, 3, 4 for the next case. From 7, 0, 0 all
    // three sliders move and the writes come in the order Stop, Speed, Threshold; from 0, 6, 4
    // only Speed is written.
    const Case cases[] = {
        {{0, 3, 4}, {}},
        {{0, 6, 4}, {L"write Speed=3"}},
        {{7, 0, 0}, {L"write Stop=4", L"write Speed=3", L"write Threshold=0"}},
    };
    for (const auto& c : cases) {
        form.sliderMoved(Control::bar1, c.from[0]);
        form.sliderMoved(Control::bar2, c.from[1]);
        form.sliderMoved(Control::bar3, c.from[2]);
        key.values[L"Enabled"] = {0};
        log.clear();
        form.ImdefMouseDown(MouseButton::left);
        EXPECT_EQ(window.pictures[Control::Imdef], Artwork::resetPressed);
        form.ImdefMouseUp(MouseButton::left);
        EXPECT_EQ(window.pictures[Control::Imdef], Artwork::resetReleased);
        EXPECT_EQ(positions(), (std::vector<int>{0, 3, 4}));
        EXPECT_EQ(key.writes(), c.writes);
        EXPECT_EQ(key.values[L"Enabled"].number, 0u);
    }
}

TEST_F(SettingsFormTest, ResetReactsToTheLeftButtonOnly) {
    form.sliderMoved(Control::bar2, 6);
    log.clear();
    for (MouseButton button : {MouseButton::right, MouseButton::middle}) {
        form.ImdefMouseDown(button);
        form.ImdefMouseUp(button);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(form.position(Control::bar2), 6);
}

TEST_F(SettingsFormTest, ADragWritesEachRealChangeClampedToTheRange) {
    // bar3 starts at 4. The second 1 changes nothing, 9 is clamped to 7 and written, the 7 after
    // it equals that position and is skipped, and -3 becomes 0. That leaves four writes, and
    // outside a load each of them opens the key once.
    for (int to : {1, 1, 2, 9, 7, -3}) form.sliderMoved(Control::bar3, to);
    EXPECT_EQ(key.writes(), (Log{L"write Stop=1", L"write Stop=2", L"write Stop=7", L"write Stop=0"}));
    EXPECT_EQ(key.openCount, 4);
}

}  // namespace
