// The product engine, KivScroll.exe, with Wine's virtual mouse on the user's "Mice" list: real X wheel
// clicks over Notepad, at exact times from xflick, become raw input of that mouse, which the engine serves
// only while it is listed. The model of each flick is the core on the clicks as sent and as the system
// stamped them, which this test reads from the same mouse (raw input reaches every window that asked for
// it; real_wheel.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "installer/tests/installed_suite.h"
#include "real_wheel.h"
#include "test_support.h"
#include "win/testing/mice_value.h"
#include "win/testing/x_input.h"

using namespace kiv::engine;
using namespace kiv::engine::testing;
using kiv::installer::testing::linesPerNotch;
using kiv::installer::testing::NotepadText;
using kiv::installer::testing::windowOfProcess;
using kiv::win::testing::kWineMouseId;
using kiv::win::testing::writeMiceValue;

namespace {

constexpr std::uint32_t kThreshold = 7, kSpeed = 3, kStop = 4;

class ListedMouseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        quitEngine();
        writeSettings(1, kThreshold, kSpeed, kStop);
        ASSERT_TRUE(writeExcluded({}));
        ASSERT_TRUE(recorder_.ok());
        ASSERT_TRUE(GetFileAttributesA(throughDriveZ(KIV_XFLICK).c_str()) != INVALID_FILE_ATTRIBUTES)
            << KIV_XFLICK << " is missing: build the native preset";
        lines_ = linesPerNotch();
        ASSERT_GT(lines_, 0);
    }
    void TearDown() override {
        quitEngine();
        EXPECT_TRUE(writeMiceValue({}));
    }

    ChildProcess startEngine() {
        auto engine = ChildProcess::start(siblingProgram("KivScroll.exe"), "");
        EXPECT_TRUE(engine);
        EXPECT_TRUE(waitUntil([] { return findEngine() != nullptr; })) << "the engine window did not appear";
        // Its window comes before its raw input and its settings: a flick before its message loop runs would
        // reach only the system.
        EXPECT_TRUE(engine.waitUntilIdle(60s)) << "the engine did not come to its message loop";
        return engine;
    }

    std::optional<RealFlick> modelledFlick(NotepadText& notepad) {
        return modelledRealFlick(recorder_, KIV_XFLICK, [&] { return notepad.firstLine(); }, lines_,
                                 {kThreshold, kSpeed, kStop});
    }

    WheelRecorder recorder_;
    long lines_ = 0;
};

TEST_F(ListedMouseTest, AListedMouseFlicksARunAndAnUnlistedOneOnlyItsTurns) {
    ASSERT_TRUE(writeMiceValue({"vid_1532&pid_0084", kWineMouseId}));
    NotepadText notepad(20000);
    ASSERT_TRUE(notepad.ok());
    auto engine = startEngine();
    // Notepad by its own window: the engine's start may have taken the foreground meanwhile, and X input
    // reaches the system only through the window that has the focus.
    ASSERT_TRUE(kiv::win::testing::focusForXInput(windowOfProcess(notepad.pid(), L"Notepad")));

    // Listed from the start: the run of the model, within 10%.
    const auto listed = modelledFlick(notepad);
    ASSERT_TRUE(listed) << "no flick arrived as one fast burst";
    EXPECT_EQ(recorder_.reports().back().name.substr(0, 26), "\\\\?\\HID#VID_845E&PID_0001#");
    EXPECT_GT(listed->runNotches, 0) << "the listed mouse's flick started no run";
    std::printf("listed: the run scrolled %ld notches, the model gives %lld\n", listed->runNotches,
                static_cast<long long>(*listed->modelled));
    EXPECT_NEAR(static_cast<double>(listed->runNotches), static_cast<double>(*listed->modelled),
                0.1 * static_cast<double>(*listed->modelled));

    // Taken off the list while the engine runs: once the engine has followed, a fast flick scrolls only its
    // own three turns, as without the engine.
    ASSERT_TRUE(writeMiceValue({}));
    std::optional<RealFlick> unlisted;
    ASSERT_TRUE(waitUntil(
        [&] {
            unlisted = modelledFlick(notepad);
            return unlisted && unlisted->runNotches == 0;
        },
        60s))
        << "the engine kept serving the mouse after it left the list";
    unlisted = modelledFlick(notepad);
    ASSERT_TRUE(unlisted);
    EXPECT_EQ(unlisted->runNotches, 0) << "an unlisted mouse's fast flick started a run";
    EXPECT_GT(*unlisted->modelled, 0) << "the flick was fast enough for a run of a listed mouse";

    // Listed again: runs again.
    ASSERT_TRUE(writeMiceValue({kWineMouseId}));
    std::optional<RealFlick> again;
    EXPECT_TRUE(waitUntil(
        [&] {
            again = modelledFlick(notepad);
            return again && again->runNotches > 0;
        },
        60s))
        << "the engine did not follow the list";
    EXPECT_EQ(runToEnd(siblingProgram("KivScroll.exe"), "/q"), DWORD{0});
    EXPECT_EQ(engine.waitExit(), DWORD{0});
}

}  // namespace
