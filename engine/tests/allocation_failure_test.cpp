// Out of memory in the middle of a report: a test program of its own, as it replaces operator new.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "engine/scroll_engine.h"
#include "heap_watch.h"

namespace {

using namespace kiv::engine;
using kiv::testing::allocationsBeforeFailure;

// Everything a report may change.
struct Snapshot {
    std::string currentDevice;
    std::size_t devices;
    const DeviceProfile* profile;
    EngineParameters parameters;
    bool stopRequested;
    bool burstOpen;
    std::int64_t burstLastUs;
    std::int32_t motionX;
    WheelDirection lastDirection;

    explicit Snapshot(const ScrollEngine& e)
        : currentDevice(e.detector().currentDevice()),
          devices(e.detector().deviceCount()),
          profile(e.currentProfile()),
          parameters(e.parameters().load()),
          stopRequested(e.detector().stopRequested()),
          burstOpen(e.detector().burstOpen()),
          burstLastUs(e.detector().burstLastUs()),
          motionX(e.detector().motionX()),
          lastDirection(e.detector().lastDirection()) {}
    bool operator==(const Snapshot&) const = default;
};

// A second mouse, with coefficients of its own, so that a report that changed the profile or the parameters
// before it failed would show.
const DeviceProfile kOtherMouse{"VID_845E&PID_0001", {0.5, 0.01, 2.0, 1.0, 3.0, 2.0}};

TEST(AllocationFailure, AReportThatCannotHaveItsMemoryIsDroppedWhole) {
    const std::string first = "\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&2B4C1D&0&0000#{378DE44C}";
    // Longer than any string keeps without the heap.
    const std::string second =
        "\\\\?\\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c-56ef-11d1-bc8c-00a0c91405dd}" +
        std::string(100, 'x');
    int failures = 0;
    for (long failing = 0;; ++failing) {
        ScrollEngine engine(&kOtherMouse);
        engine.applyLoadedSettings({.threshold = 7, .speed = 3, .stop = 4, .enabled = 1});
        for (std::int64_t t : {1000, 16000, 31000}) {
            std::string name = first;
            (void)engine.onMouseReport(name, {kWheelFlag, 120, 0, 0}, t);
        }
        ASSERT_TRUE(engine.onQuietTimer().run);
        std::string name = first;
        (void)engine.onMouseReport(name, {0, 0, 7, 0}, 40000);
        const Snapshot before(engine);

        name = second;
        bool failed = false;
        allocationsBeforeFailure.store(failing);
        try {
            (void)engine.onMouseReport(name, {kWheelFlag, -120, 5, 0}, 50000);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        allocationsBeforeFailure.store(-1);
        if (!failed) {
            EXPECT_EQ(engine.currentProfile()->id, "VID_845E&PID_0001") << "the same report, with its memory";
            EXPECT_EQ(engine.detector().deviceCount(), 2u);
            EXPECT_TRUE(engine.detector().stopRequested());
            break;
        }
        ++failures;
        EXPECT_TRUE(Snapshot(engine) == before) << "allocation " << failing << " failed";
    }
    EXPECT_GE(failures, 2) << "the name and the map entry both need memory";
}

}  // namespace
