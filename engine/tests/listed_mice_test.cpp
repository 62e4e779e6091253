// The mice of the user's "Mice" list through the engine's road: which devices they serve, their
// coefficients, and how a high-resolution wheel's units become notches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scroll_engine.h"

using namespace kiv::engine;

namespace {

const std::string kUsbMouse =
    "\\\\?\\hid#vid_046d&pid_c077#7&2a9b3c4d&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}";
const std::string kBluetoothMouse =
    "\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002046d_PID&b023&Col01#9&2c3d&0&0000#{378de44c}";
const std::string kBuiltInMouse = "\\\\?\\hid#vid_0b7c&pid_4e31&mi_00#7&2b4c1d&0&0000#{378de44c}";

ReportResult feed(ScrollEngine& engine, std::string name, MouseReport r, std::int64_t at = 1000) {
    return engine.onMouseReport(name, r, at);
}

TEST(ListedMice, AListedMouseIsServedWithTheSupportedMousesCoefficients) {
    struct Case {
        const char* what;
        std::vector<std::string> listed;
        std::string name;
        bool served;
    };
    const Case cases[] = {
        {"USB", {"VID_046D&PID_C077"}, kUsbMouse, true},
        {"Bluetooth", {"VID_1532&PID_0084", "VID&0002046D_PID&B023"}, kBluetoothMouse, true},
        {"a composite mouse's collection",
         {"VID_046D&PID_C077"},
         "\\\\?\\HID#VID_046D&PID_C077&MI_01&COL02#8&1&0&0000#{378de44c}",
         true},
        {"not listed", {"VID_046D&PID_C078"}, kUsbMouse, false},
        {"nothing listed", {}, kUsbMouse, false},
        {"the built-in mouse, with nothing listed", {}, kBuiltInMouse, true},
    };
    for (const auto& [what, listed, name, served] : cases) {
        ScrollEngine engine;
        engine.listedMice().replace(listed);
        engine.applyLoadedSettings({.threshold = 7, .speed = 7, .stop = 4, .enabled = 1});
        EXPECT_EQ(feed(engine, name, {kWheelFlag, 120, 0, 0}).rearmQuietTimer, served) << what;
        EXPECT_EQ(engine.detector().deviceCount(), served ? 1u : 0u) << what;
        if (!served) continue;
        // The sliders mean the same on every mouse.
        const EngineParameters p = engine.parameters().load();
        EXPECT_DOUBLE_EQ(p.trigger, 1.82) << what;
        EXPECT_DOUBLE_EQ(p.speedFactor, 47.0) << what;
        EXPECT_EQ(p.stopDistance, 214) << what;
        EXPECT_EQ(engine.watcherCoefficients().stopStep, 71.0) << what;
    }
}

// The list changes while the engine runs: the next report of a device follows it, both ways.
TEST(ListedMice, AChangeOfTheListReachesTheNextReport) {
    ScrollEngine engine;
    EXPECT_FALSE(feed(engine, kUsbMouse, {kWheelFlag, 120, 0, 0}, 1000).rearmQuietTimer);
    engine.listedMice().replace({"VID_046D&PID_C077"});
    EXPECT_TRUE(feed(engine, kUsbMouse, {kWheelFlag, 120, 0, 0}, 2000).rearmQuietTimer);
    EXPECT_TRUE(feed(engine, kUsbMouse, {kWheelFlag, 120, 0, 0}, 3000).rearmQuietTimer);
    engine.listedMice().replace({});
    EXPECT_FALSE(feed(engine, kUsbMouse, {kWheelFlag, 120, 0, 0}, 4000).rearmQuietTimer);
    EXPECT_TRUE(feed(engine, kBuiltInMouse, {kWheelFlag, 120, 0, 0}, 5000).rearmQuietTimer);
    EXPECT_FALSE(feed(engine, kUsbMouse, {kWheelFlag, 120, 0, 0}, 6000).rearmQuietTimer)
        << "an answer kept for another device is not this one's";
}

// A high-resolution wheel's reports, each a burst of its own (reports 5 ms apart, then the quiet timer):
// the notches the burst counted.
TEST(ListedMice, UnitsAddUpToNotchesWithinABurst) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> deltas;
        std::int32_t listedNotches;   // a listed mouse
        std::int32_t builtInNotches;  // the built-in mouse: each report truncated on its own
    };
    const Case cases[] = {
        {"eight reports of 30 units: two notches", {30, 30, 30, 30, 30, 30, 30, 30}, 2, 0},
        {"whole notches count as they are", {120, 120, 240}, 4, 4},
        {"119 then 1: a notch", {119, 1}, 1, 0},
        {"the remainder of one report carries: 100, 100, 100", {100, 100, 100}, 2, 0},
        {"backward the same", {-40, -40, -40, -40, -40, -40, -40, -40, -40}, 3, 0},
        {"a turn the other way drops the remainder", {60, 60, 60, -60, -60, 60, 60}, 1, 0},
        {"a full notch back after a part forward", {90, -120, -30, -90}, 2, 1},
        {"the largest report carries its remainder", {32767, 113}, 274, 273},
    };
    for (const auto& [what, deltas, listedNotches, builtInNotches] : cases) {
        for (const bool listed : {true, false}) {
            ScrollEngine engine;
            engine.listedMice().replace({"VID_046D&PID_C077"});
            std::int64_t at = 1000;
            for (const std::int16_t delta : deltas) {
                (void)feed(engine, listed ? kUsbMouse : kBuiltInMouse, {kWheelFlag, delta, 0, 0}, at);
                at += 5000;
            }
            EXPECT_EQ(engine.onQuietTimer().notches, listed ? listedNotches : builtInNotches)
                << what << (listed ? " (listed)" : " (built-in)");
        }
    }
}

// What a burst left short of a notch is gone with it: the next burst starts from zero.
TEST(ListedMice, TheRemainderEndsWithTheBurst) {
    ScrollEngine engine;
    engine.listedMice().replace({"VID_046D&PID_C077"});
    for (std::int64_t at : {1000, 6000, 11000}) (void)feed(engine, kUsbMouse, {kWheelFlag, 100, 0, 0}, at);
    EXPECT_EQ(engine.onQuietTimer().notches, 2) << "300 units: two notches and 60 left";
    (void)feed(engine, kUsbMouse, {kWheelFlag, 60, 0, 0}, 100000);
    EXPECT_EQ(engine.onQuietTimer().notches, 0) << "the 60 left before do not make a notch of this one";
}

// A fast spin of a high-resolution wheel (four reports of 30 units per notch, 2 ms apart) starts a run as
// the same notches of the supported mouse would.
TEST(ListedMice, AFastSpinOfAHighResolutionWheelStartsARun) {
    ScrollEngine engine;
    engine.listedMice().replace({"VID_046D&PID_C077"});
    engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
    std::int64_t at = 1000;
    for (int i = 0; i < 16; ++i, at += 2000) (void)feed(engine, kUsbMouse, {kWheelFlag, 30, 0, 0}, at);
    const BurstEvaluation evaluation = engine.onQuietTimer();
    EXPECT_EQ(evaluation.notches, 4);
    ASSERT_TRUE(evaluation.run.has_value());
    EXPECT_EQ(evaluation.run->direction, WheelDirection::Up);
}

}  // namespace
