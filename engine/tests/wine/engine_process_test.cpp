#include <gtest/gtest.h>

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
