/*
 * Checks how a device name selects a profile and how a profile's coefficients turn user settings
 * into engine parameters. The lookup tests share a fixture table that starts with the supported
 * mouse. The parameter tests need no table: they pass coefficients straight to the formulas, first
 * over ordinary settings, then at the top of the 32-bit range and with the fallback set.
 */
#include "engine/device_profiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

using namespace kiv::engine;

namespace {

class MatchDevice : public ::testing::Test {
  protected:
    void SetUp() override { table.addProfile(supportedMouseProfile()); }
    ProfileTable table;
};

// The matching rule itself and its cases are tested with the rule; here, that the table goes through it.
TEST_F(MatchDevice, TheSupportedMouseByTheSharedRule) {
    std::string name = "\\\\?\\hid#vid_0b7c&pid_4e31&mi_00#7&1a2b";
    const DeviceProfile* profile = table.matchDevice(name);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->id, "VID_0B7C&PID_4E31");
    EXPECT_EQ(name, "\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1A2B") << "the name is upper-cased in place";
    // Here nothing follows the product id, so the same id that matched above yields null.
    std::string atTheEnd = "\\\\?\\HID#VID_0B7C&PID_4E31";
    EXPECT_EQ(table.matchDevice(atTheEnd), nullptr);
}

TEST_F(MatchDevice, FirstMatchingProfileWinsAndPointersStayValid) {
    // This shorter id also occurs in the first name, so only its later place in the table lets the
    // specific profile win there; the second name, with another product id, falls through to it.
    table.addProfile({"VID_0B7C", {1, 1, 1, 1, 1, 1}});
    std::string name = "x#vid_0b7c&pid_4e31&mi_00";
    const DeviceProfile* first = table.matchDevice(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, "VID_0B7C&PID_4E31");
    std::string other = "x#vid_0b7c&pid_4e08&mi_00";
    const DeviceProfile* second = table.matchDevice(other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, "VID_0B7C");
    // The first lookup already upper-cased this name, so looking it up again must reach the same
    // entry.
    EXPECT_EQ(table.matchDevice(name), first);
}

TEST(EngineParameters, TableOfTheSupportedMouse) {
    const DeviceProfile mouse = supportedMouseProfile();
    struct Row {
        std::uint32_t setting;
        double trigger;
        double speedFactor;
        std::int32_t stopDistance;
    };
    // Trigger and stop distance grow with the distance from setting 7, while speed grows from 0.
    // Setting 100 gives 93 × 0.14 + 1.82 = 14.84, 100 × 6 + 5 = 605 and 93 × 71 + 1 = 6604.
    for (auto [setting, trigger, speedFactor, stopDistance] :
         std::array{Row{0, 2.8000000000000003, 5, 498}, Row{1, 2.66, 11, 427}, Row{2, 2.52, 17, 356},
                    Row{3, 2.38, 23, 285}, Row{4, 2.24, 29, 214}, Row{5, 2.10, 35, 143}, Row{6, 1.96, 41, 72},
                    Row{7, 1.82, 47, 1}, Row{100, 14.84, 605, 6604}}) {
        const EngineParameters p = computeParameters(setting, setting, setting, mouse);
        EXPECT_NEAR(p.trigger, trigger, 1e-12) << setting;
        EXPECT_DOUBLE_EQ(p.speedFactor, speedFactor) << setting;
        EXPECT_EQ(p.stopDistance, stopDistance) << setting;
    }
    // Three different settings show that the trigger follows the first argument alone: 3 would
    // give 2.38.
    EXPECT_EQ(computeParameters(0, 3, 4, mouse).trigger, 2.8000000000000003)
        << "the exact double of the formula";
}

TEST(EngineParameters, HugeSettingsAreNotClampedButStayDefined) {
    const DeviceProfile mouse = supportedMouseProfile();
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    EXPECT_NEAR(triggerFor(kMax, mouse.coefficients), 601295422.14, 0.01);
    EXPECT_DOUBLE_EQ(speedFactorFor(kMax, mouse.coefficients), 25769803775.0);
    // |stop − 7| × 71 + 1 leaves the 32-bit range from Stop 30246256 on: the distance saturates.
    EXPECT_EQ(stopDistanceFor(30246255, mouse.coefficients), 2147483609);
    // One step more would be 30246249 × 71 + 1 = 2147483680, past the limit of 2147483647.
    EXPECT_EQ(stopDistanceFor(30246256, mouse.coefficients), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(stopDistanceFor(kMax, mouse.coefficients), std::numeric_limits<std::int32_t>::max());
}

TEST(EngineParameters, FallbackCoefficientsOfTheSettingsWatcher) {
    EXPECT_DOUBLE_EQ(triggerFor(0, kFallbackCoefficients), 0.8 + 0.03 * 7);
    EXPECT_DOUBLE_EQ(triggerFor(7, kFallbackCoefficients), 0.8);
    EXPECT_DOUBLE_EQ(speedFactorFor(3, kFallbackCoefficients), 23.0);
    // The fallback distance is |stop − 7| + 1, so 4 gives 3 + 1.
    EXPECT_EQ(stopDistanceFor(4, kFallbackCoefficients), 4);
    EXPECT_EQ(stopDistanceFor(100, kFallbackCoefficients), 94);
}

}  // namespace
