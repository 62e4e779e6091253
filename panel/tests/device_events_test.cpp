/*
 * Runs DeviceEvents against a virtual clock and an in-memory key and window, so no test waits in
 * real time. Device reports set the timer, runUntil fires it, and a load then shows as an opened
 * key and moved sliders. The platform, key and window write to one log, which lets a test check
 * the order of effects across all three. Two tables further down check plain functions: the lock
 * state after a session code, and the device filters for listed mice.
 */
#include "panel/device_events.h"

#include <gtest/gtest.h>

#include "fake_panel.h"

using namespace kiv::panel;
using namespace kiv::panel::testing;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::wstring>;

// Timer1 on a virtual clock: the test moves time on and fires the timer when it is due.
class FakeEvents : public DeviceEventPlatform {
  public:
    Log& log;
    std::chrono::milliseconds now{0};
    std::optional<std::chrono::milliseconds> due;
    bool trayVisible = false;
    bool windowVisible = true;

    explicit FakeEvents(Log& sharedLog) : log(sharedLog) {}

    // A restart replaces the pending time instead of adding a second one, so the latest report
    // alone decides when the timer fires.
    void restartReadyTimer(std::chrono::milliseconds delay) override { due = now + delay; }
    void stopReadyTimer() override { due.reset(); }
    void setTrayIconVisible(bool visible) override {
        log.push_back(visible ? L"tray shown" : L"tray hidden");
        trayVisible = visible;
    }
    void hideSettingsWindow() override {
        log.push_back(L"window hidden");
        windowVisible = false;
    }
    void debugOutput(std::wstring_view text) override { log.push_back(L"debug " + std::wstring(text)); }
};

// The order of the members matters: key, window and platform keep a reference to log, and form and
// events are built on those three, so each must be declared after what it uses.
class DeviceEventsTest : public ::testing::Test {
  protected:
    Log log;
    FakeKey key{log};
    FakeWindow window{log};
    SettingsForm form{key, window, window};
    FakeEvents platform{log};
    DeviceEvents events{platform, form};
    std::vector<std::chrono::milliseconds> loads;  // when the key was opened

    // Moves the virtual clock to `to`, firing Timer1 on the way when it falls due.
    void runUntil(std::chrono::milliseconds to) {
        // Timer1Timer has to stop the timer or set it later; if due stayed as it is, this loop
        // would not end.
        while (platform.due && *platform.due <= to) {
            platform.now = *platform.due;
            // FakeKey counts an attempt to open even when it fails, so loads records attempted
            // loads, not successful ones.
            const int opened = key.openCount;
            events.Timer1Timer();
            if (key.openCount > opened) loads.push_back(platform.now);
        }
        // The clock moves on even when nothing was due, so a later restart counts from `to`.
        platform.now = to;
    }
};

// The first report makes the timer due at 1000 ms, the second at 500 ms moves it to 1500 ms.
// Nothing has happened at 1499 ms, and running on to 10 s shows that the load isn't repeated.
TEST_F(DeviceEventsTest, ReadyReportsShowTheTrayAndLoadOnceASecondAfterTheLatest) {
    key.values = {{L"Enabled", {1}}, {L"Threshold", {2}}, {L"Speed", {3}}, {L"Stop", {4}}};
    events.DeviceReady();
    runUntil(500ms);
    events.DeviceReady();
    runUntil(1499ms);
    EXPECT_FALSE(platform.trayVisible);
    EXPECT_TRUE(loads.empty());
    runUntil(10s);
    EXPECT_TRUE(platform.trayVisible);
    EXPECT_EQ(loads, std::vector<std::chrono::milliseconds>{1500ms});
    EXPECT_EQ(form.position(Control::bar1), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), L"debug Ready\n"), 2);
}

TEST_F(DeviceEventsTest, NotReadyCancelsAPendingReadyAndHidesTrayAndWindowButNotThePopups) {
    events.DeviceReady();
    runUntil(300ms);
    window.openPopups({Popup::Form4});
    events.DeviceNotReady();
    runUntil(10s);
    EXPECT_TRUE(loads.empty());
    // Comparing the whole log also proves that the key was not opened. The pop-up is missing from
    // it because openPopups sets the state without logging.
    EXPECT_EQ(log, (Log{L"debug Ready\n", L"debug Not_Ready\n", L"tray hidden", L"window hidden"}));
    EXPECT_EQ(window.openPopupSet(), std::set<Popup>{Popup::Form4});
}

// Speed and Stop are not stored, so the load breaks off after Enabled has been applied. imOFF
// starts hidden in FakeWindow, so seeing it shown proves that the 0 arrived.
TEST_F(DeviceEventsTest, ALoadErrorAfterAReadyReportIsDroppedAndTheTrayStaysShown) {
    key.values = {{L"Enabled", {0}}, {L"Threshold", {2}}};
    events.DeviceReady();
    EXPECT_NO_THROW(runUntil(2s));
    EXPECT_TRUE(platform.trayVisible);
    EXPECT_TRUE(window.visible[Control::imOFF]) << "what was applied before the error stays";
    EXPECT_FALSE(platform.due);
}

TEST_F(DeviceEventsTest, OnlyAResumeFromSuspendLoadsAndItsErrorGoesOn) {
    key.values = {{L"Enabled", {1}}};
    for (std::uintptr_t event : {4u, 18u, 10u, 0x8013u, 0u}) events.WMPowerBroadcast(event);
    EXPECT_TRUE(log.empty());
    // Caught by hand to compare the text: Enabled is stored, so Threshold is the first value found
    // missing.
    try {
        events.WMPowerBroadcast(7);
        ADD_FAILURE() << "no error";
    } catch (const RegistryError& error) {
        EXPECT_EQ(error.text(), L"Failed to get data for 'Threshold'");
    }
}

// Starting from both states tells three results apart: false/false unlocks, true/true locks, and
// false/true leaves the state as it was, as the codes 9 and 0 do.
TEST(SessionLockedAfter, FollowsTheSessionTable) {
    struct Case {
        std::uintptr_t code;
        bool fromUnlocked, fromLocked;
    };
    for (auto [code, fromUnlocked, fromLocked] : {
             Case{1, false, false},  // console connect
             Case{2, true, true},    // console disconnect
             Case{3, false, true},   // remote connect: unchanged
             Case{4, false, true},   // remote disconnect: unchanged
             Case{5, false, false},  // logon
             Case{6, false, true},   // logoff: unchanged
             Case{7, true, true},    // lock
             Case{8, false, false},  // unlock
             Case{9, false, true},
             Case{0, false, true},
         }) {
        EXPECT_EQ(sessionLockedAfter(code, false), fromUnlocked) << code;
        EXPECT_EQ(sessionLockedAfter(code, true), fromLocked) << code;
    }
}

TEST_F(DeviceEventsTest, TheSessionBlocksLoadsOnlyAndAnUnlockLoadsNothing) {
    key.values = {{L"Enabled", {1}}, {L"Threshold", {6}}, {L"Speed", {6}}, {L"Stop", {6}}};
    events.AppEvtMessage(0x02B1, 7);
    EXPECT_TRUE(form.sessionLocked);
    // Code 8 would unlock if it came with the session message, so this shows that the message
    // number is checked too.
    events.AppEvtMessage(0x0600, 8);  // only the session message counts
    EXPECT_TRUE(form.sessionLocked);
    events.WMPowerBroadcast(7);
    events.DeviceReady();
    runUntil(2s);
    EXPECT_TRUE(platform.trayVisible) << "the tray icon still follows the device";
    EXPECT_EQ(key.openCount, 0);
    events.AppEvtMessage(0x02B1, 8);
    EXPECT_FALSE(form.sessionLocked);
    EXPECT_EQ(key.openCount, 0);
    // The same event that was ignored under the lock now loads, so the lock alone had held it
    // back.
    events.WMPowerBroadcast(7);
    EXPECT_EQ(form.position(Control::bar1), 6);
}

}  // namespace

namespace {

// The panel's own filter, then one for the mouse collection of each listed mouse, by the numbers its id
// spells on either bus.
TEST(PanelDeviceFilters, OneFilterPerListedMouseBesideThePanelsOwn) {
    struct Case {
        const char* what;
        std::vector<std::string> listed;
        std::vector<DeviceFilter> want;
    };
    // The vendor is the last four hex digits, however many stand before them: 0002046D gives
    // 0x046D and 021532 gives 0x1532. The built-in mouse gets a second filter because the last two
    // numbers differ, whereas one model on two buses yields equal filters and is kept once.
    const Case cases[] = {
        {"nothing listed", {}, {{0x0B7C, 0x4E31, 0x000C, 0x0001}}},
        {"USB and Bluetooth",
         {"VID_046D&PID_C077", "VID&0002046D_PID&B023", "VID&021532_PID&0084"},
         {{0x0B7C, 0x4E31, 0x000C, 0x0001},
          {0x046D, 0xC077, 0x0001, 0x0002},
          {0x046D, 0xB023, 0x0001, 0x0002},
          {0x1532, 0x0084, 0x0001, 0x0002}}},
        {"Wine's virtual mouse",
         {"VID_845E&PID_0001"},
         {{0x0B7C, 0x4E31, 0x000C, 0x0001}, {0x845E, 0x0001, 1, 2}}},
        {"one model on two buses is one filter",
         {"VID_046D&PID_B023", "VID&0002046D_PID&B023"},
         {{0x0B7C, 0x4E31, 0x000C, 0x0001}, {0x046D, 0xB023, 0x0001, 0x0002}}},
        {"the built-in mouse listed: its mouse collection too",
         {"VID_0B7C&PID_4E31"},
         {{0x0B7C, 0x4E31, 0x000C, 0x0001}, {0x0B7C, 0x4E31, 0x0001, 0x0002}}},
    };
    for (const auto& [what, listed, want] : cases) EXPECT_EQ(panelDeviceFilters(listed), want) << what;
}

}  // namespace
