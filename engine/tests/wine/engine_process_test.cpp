#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"
#include "win/registry.h"
#include "win/testing/single_instance.h"
#include "win/testing/stand_in_window.h"

using namespace kiv::engine::testing;

namespace {

const std::string kEngine = siblingProgram("KivScroll.exe");

class EngineProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { quitEngine(); }
    void TearDown() override { quitEngine(); }

    // Starts the engine and waits for its window.
    ChildProcess startEngine() {
        auto engine = ChildProcess::start(kEngine, "");
        EXPECT_TRUE(engine);
        EXPECT_TRUE(waitUntil([] { return findEngine() != nullptr; })) << "the engine window did not appear";
        return engine;
    }
};

// A window of the engine's class in this test process, with the title of the engine or of the tilt engine, so
// that a start's quit message, if any, lands in this thread's queue.
class StandInWindow : public kiv::win::testing::StandInWindow {
  public:
    explicit StandInWindow(const char* title) : kiv::win::testing::StandInWindow(kEngineClass, title) {}
};

TEST_F(EngineProcessTest, SecondStartEndsAtOnceAndTheFirstKeepsRunning) {
    auto first = startEngine();
    const HWND window = findEngine();
    EXPECT_EQ(runToEnd(kEngine, ""), DWORD{0});
    EXPECT_TRUE(first.running());
    EXPECT_EQ(findEngine(), window);

    EXPECT_EQ(runToEnd(kEngine, "/q"), DWORD{0});
    EXPECT_EQ(first.waitExit(), DWORD{0});
}

TEST_F(EngineProcessTest, AStartWhileAnotherIsMakingItsWindowEndsAtOnce) {
    kiv::win::testing::expectAStartDuringAnotherStartEndsAtOnce(
        {siblingProgram("KivScrollReplay.exe"), kEngineClass, kEngineTitle});
}

TEST_F(EngineProcessTest, AStartStuckBeforeItsWindowHoldsUpAnotherOnlyForAWhile) {
    kiv::win::testing::expectAStuckStartHoldsUpAnotherOnlyForAWhile(
        {siblingProgram("KivScrollReplay.exe"), kEngineClass, kEngineTitle});
}

TEST_F(EngineProcessTest, QuitSwitchesEndTheRunningEngineWithExitCodeZero) {
    for (const char* quit : {"q", "/q"}) {
        auto engine = startEngine();
        EXPECT_EQ(runToEnd(kEngine, quit), DWORD{0}) << quit;
        EXPECT_EQ(engine.waitExit(), DWORD{0}) << quit;
        EXPECT_EQ(findEngine(), nullptr) << quit;
    }
}

TEST_F(EngineProcessTest, OnlyTheExactSwitchesPostTheQuitMessage) {
    kiv::win::testing::expectOnlyExactQuitSwitches({kEngine, kEngineClass, kEngineTitle});
}

TEST_F(EngineProcessTest, QuitSwitchLeavesTheTiltEnginesWindowAlone) {
    StandInWindow tilt("ORVA_MOU_HW4E31");
    ASSERT_TRUE(tilt.hwnd());
    StandInWindow::quitArrived();
    EXPECT_EQ(runToEnd(kEngine, "q"), DWORD{0});
    EXPECT_FALSE(StandInWindow::quitArrived());
    EXPECT_TRUE(IsWindow(tilt.hwnd()));
}

TEST_F(EngineProcessTest, CloseAndOkOnlyHideTheWindow) {
    auto engine = startEngine();
    const HWND window = findEngine();
    for (auto [msg, wp] : {std::pair<UINT, WPARAM>{WM_CLOSE, 0}, std::pair<UINT, WPARAM>{WM_COMMAND, IDOK}}) {
        // Shown from here, so that the handling of the posted message can be seen: it hides the window again.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window) != FALSE; }));
        ASSERT_TRUE(PostMessageA(window, msg, wp, 0));
        ASSERT_TRUE(waitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }));
        EXPECT_TRUE(IsWindow(window)) << msg;
        EXPECT_TRUE(engine.running()) << msg;
    }
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result));
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(EngineProcessTest, RestartRequestIsAcknowledgedAndTheEngineStays) {
    auto engine = startEngine();
    const HWND window = findEngine();
    for (UINT msg : {WM_QUERYENDSESSION, WM_ENDSESSION}) {
        DWORD_PTR result = 0;
        ASSERT_TRUE(
            SendMessageTimeoutA(window, msg, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &result));
        EXPECT_EQ(result, DWORD_PTR{1}) << msg;
    }
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(engine.running());
}

// The engine starts while the user works in another window (at logon, for instance): it must not take the
// foreground, and with it the keyboard, for its hidden window.
TEST_F(EngineProcessTest, StartLeavesTheForegroundWindowAlone) {
    const kiv::win::testing::StandInWindow user("KivForegroundWindow", "the user's window");
    ASSERT_TRUE(user.hwnd());
    ShowWindow(user.hwnd(), SW_SHOW);
    ASSERT_TRUE(waitUntil([&] {
        if (GetForegroundWindow() != user.hwnd()) SetForegroundWindow(user.hwnd());
        return GetForegroundWindow() == user.hwnd();
    }));
    auto engine = startEngine();
    // Once its message loop answers, the engine has made, placed and hidden its window.
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutA(findEngine(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result));
    // Tests that run beside this one may bring up windows of their own, which can take the foreground from
    // the user's window; what must never hold it is a window of the engine.
    const HWND foreground = GetForegroundWindow();
    DWORD owner = 0;
    GetWindowThreadProcessId(foreground, &owner);
    EXPECT_NE(owner, engine.pid()) << "the engine took the foreground";
    if (foreground != user.hwnd()) {
        char name[64] = "";
        GetClassNameA(foreground, name, sizeof name);
        std::printf("note: the foreground went to a window of class \"%s\" of process %lu\n", name,
                    static_cast<unsigned long>(owner));
    }
}

TEST_F(EngineProcessTest, StartWithoutTheSettingsKeyCreatesItEmpty) {
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    ASSERT_FALSE(kiv::win::registry::openKey(HKEY_CURRENT_USER, kSettingsKey, KEY_READ));
    auto engine = startEngine();
    kiv::win::unique_hkey key;
    ASSERT_TRUE(waitUntil([&] {
        key = kiv::win::registry::openKey(HKEY_CURRENT_USER, kSettingsKey, KEY_READ);
        return static_cast<bool>(key);
    }));
    const auto counts = keyCounts(key.get());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->values, 0u);
    EXPECT_EQ(counts->subkeys, 0u);
    EXPECT_TRUE(engine.running());
}

}  // namespace
