/*
 * Checks the decisions behind a tilt with tables of inputs and expected results: whether a device
 * name is served, whether an input record is a tilt, which way it points, and how many scroll
 * steps a setting yields. The device verdict enters isTiltRecord as a plain bool, so name matching
 * and record matching are tested apart. The tests share no state; the served list lives in a local
 * ServedDevices.
 */
#include "tilt/tilt_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace kiv::tilt;

namespace {

bool supported(std::string name) {
    return isSupportedDevice(name);
}

TEST(SupportedDevice, TheSixMiceOfTheTableAndNoOther) {
    for (const char* product : {"4E01", "4E02", "4E07", "4E08", "4E31", "4E41"}) {
        EXPECT_TRUE(supported(std::string("\\\\?\\HID#VID_0B7C&PID_") + product + "&MI_01#8&2a1b#{378de44c}"))
            << product;
        EXPECT_TRUE(supported(std::string("\\\\?\\hid#vid_0b7c&pid_") + product + "&mi_01")) << product;
    }
    // Near misses: an unlisted product, another vendor, an empty name. The fifth name holds the
    // listed id 4E41 but ends right after it and is refused, while the loop above accepts names
    // that go on with "&mi_01".
    for (const char* other : {"\\\\?\\HID#VID_0B7C&PID_4E03&MI_01#8", "\\\\?\\HID#VID_0B7C&PID_4E32#1",
                              "\\\\?\\HID#VID_0B7D&PID_4E31#1", "\\\\?\\HID#VID_845E&PID_0001#0&0000&0&0",
                              "\\\\?\\HID#VID_0B7C&PID_4E41", ""})
        EXPECT_FALSE(supported(other)) << other;
}

TEST(SupportedDevice, AnotherTableForATestBuild) {
    constexpr std::string_view ids[] = {"VID_0B7C&PID_4E31", "VID_845E&PID_0001"};
    std::string wineMouse = "\\\\?\\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c-56ef-11d1-bc8c-00a0c91405dd}";
    EXPECT_TRUE(isSupportedDevice(wineMouse, ids));
    // This mouse is in the built-in table, but the ids passed in replace that table instead of
    // adding to it.
    std::string tableMouse = "\\\\?\\HID#VID_0B7C&PID_4E08&MI_01#8";
    EXPECT_FALSE(isSupportedDevice(tableMouse, ids));
}

// The user's listed mice join the six and leave again; the six stay whatever the list holds.
TEST(SupportedDevice, ListedMiceJoinTheTable) {
    const std::string usb = "\\\\?\\HID#VID_046D&PID_C077#7&2a9b#{378de44c}";
    const std::string bluetooth =
        "\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002046d_PID&b023&Col01#9&2c3d#{378de44c}";
    const std::string table = "\\\\?\\hid#vid_0b7c&pid_4e08&mi_01#8";
    auto served = [](const ServedDevices& devices, std::string name) {
        return isSupportedDevice(name, devices.ids());
    };
    ServedDevices devices;
    EXPECT_FALSE(served(devices, usb));
    EXPECT_TRUE(served(devices, table));
    // setListed replaces the earlier list, so the next call, without the USB id, drops that mouse.
    // The lower-case digits of the Bluetooth name still match this upper-case id.
    devices.setListed({"VID_046D&PID_C077", "VID&0002046D_PID&B023"});
    EXPECT_TRUE(served(devices, usb));
    EXPECT_TRUE(served(devices, bluetooth));
    EXPECT_TRUE(served(devices, table));
    devices.setListed({"VID&0002046D_PID&B023"});
    EXPECT_FALSE(served(devices, usb));
    EXPECT_TRUE(served(devices, bluetooth));
    devices.setListed({});
    EXPECT_FALSE(served(devices, bluetooth));
    EXPECT_TRUE(served(devices, table));
    EXPECT_EQ(devices.ids().size(), 6u);
}

TEST(TiltRecord, HorizontalWheelAloneFromASupportedMouse) {
    struct Case {
        std::uint32_t type;
        bool supported;
        std::uint16_t flags;
        bool tilt;
    };
    // The flags must equal 0x0800 exactly: 0x0801, 0x0C00 and 0x8800 contain that bit and are
    // still refused.
    for (auto [type, isSupported, flags, tilt] :
         {Case{0, true, 0x0800, true}, Case{0, false, 0x0800, false}, Case{1, true, 0x0800, false},
          Case{2, true, 0x0800, false}, Case{0, true, 0x0801, false}, Case{0, true, 0x0400, false},
          Case{0, true, 0x0C00, false}, Case{0, true, 0x0000, false}, Case{0, true, 0x8800, false}}) {
        EXPECT_EQ(isTiltRecord({type, flags, 120}, isSupported), tilt)
            << "type " << type << " supported " << isSupported << " flags " << flags;
    }
}

TEST(TiltDirection, TheHighByteDecides) {
    struct Case {
        std::uint16_t data;
        std::optional<TiltDirection> want;
    };
    // A high byte of 0x00 gives Right and 0xFF gives Left: 65416 is 0xFF88. 256 (0x0100), 65279
    // (0xFEFF) and 32768 (0x8000) have other high bytes and give no direction.
    for (auto [data, want] :
         {Case{120, TiltDirection::Right}, Case{65416, TiltDirection::Left}, Case{0, TiltDirection::Right},
          Case{255, TiltDirection::Right}, Case{256, std::nullopt}, Case{65279, std::nullopt},
          Case{65280, TiltDirection::Left}, Case{65535, TiltDirection::Left}, Case{32768, std::nullopt}}) {
        EXPECT_EQ(tiltDirection(data), want) << data;
    }
}

TEST(StepPlan, PageAboveTenLinesFromOneToTenNothingBelow) {
    struct Case {
        std::int32_t repeatCount;
        StepCode code;
        std::int32_t count;
    };
    for (auto [n, code, count] :
         {Case{11, StepCode::Page, 1}, Case{2147483647, StepCode::Page, 1}, Case{10, StepCode::Line, 10},
          Case{3, StepCode::Line, 3}, Case{1, StepCode::Line, 1}, Case{0, StepCode::Line, 0},
          Case{-1, StepCode::Line, 0}, Case{-2147483647 - 1, StepCode::Line, 0}}) {
        const StepPlan plan = stepPlan(n);
        EXPECT_EQ(plan.count, count) << n;
        // With no steps to send the code has no effect, so the Line in those rows is not compared.
        if (count > 0) {
            EXPECT_EQ(plan.code, code) << n;
        }
    }
}

}  // namespace
