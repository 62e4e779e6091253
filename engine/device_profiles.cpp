/*
 * Turns three slider settings into engine parameters for one mouse. A profile added to the table
 * is later found by interface name, and its coefficients feed three independent linear formulas
 * that computeParameters combines.
 */
#include "device_profiles.h"

#include <cmath>
#include <limits>
#include <utility>

#include "common/device_match.h"

namespace kiv::engine {

DeviceProfile supportedMouseProfile() {
    return {"VID_0B7C&PID_4E31", {1.82, 0.14, 5.0, 6.0, 1.0, 71.0}};
}

void ProfileTable::addProfile(DeviceProfile profile) {
    // Growing the vector can move the stored profiles and invalidate pointers from matchDevice;
    // when several ids match, the earliest added wins.
    profiles_.push_back(std::move(profile));
}

const DeviceProfile* ProfileTable::matchDevice(std::string& interfaceName) const noexcept {
    return common::matchDevice(interfaceName, profiles_, &DeviceProfile::id);
}

namespace {

// |setting − 7|, with the setting taken as an unsigned 32-bit number.
double stepsFromSeven(std::uint32_t setting) noexcept {
    // Converting before subtracting keeps settings below 7 from wrapping: 3 gives 4, just as 11
    // does.
    return std::fabs(static_cast<double>(setting) - 7.0);
}

}  // namespace

double triggerFor(std::uint32_t threshold, const ParameterCoefficients& c) noexcept {
    return stepsFromSeven(threshold) * c.triggerStep + c.triggerBase;
}

double speedFactorFor(std::uint32_t speed, const ParameterCoefficients& c) noexcept {
    return static_cast<double>(speed) * c.speedStep + c.speedBase;
}

std::int32_t stopDistanceFor(std::uint32_t stop, const ParameterCoefficients& c) noexcept {
    const double distance = stepsFromSeven(stop) * c.stopStep + c.stopBase;
    // The final cast truncates toward zero and is undefined outside the 32-bit range, so both
    // bounds are tested first. With the supported mouse, Stop 11 gives 4 * 71 + 1 = 285.
    constexpr double kAboveMax = 2147483648.0;
    constexpr double kBelowMin = -2147483649.0;
    if (!(distance < kAboveMax)) return std::numeric_limits<std::int32_t>::max();  // NaN included
    if (!(distance > kBelowMin)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(distance);
}

EngineParameters computeParameters(std::uint32_t threshold, std::uint32_t speed, std::uint32_t stop,
                                   const DeviceProfile& profile) noexcept {
    const ParameterCoefficients& c = profile.coefficients;
    return {triggerFor(threshold, c), speedFactorFor(speed, c), stopDistanceFor(stop, c)};
}

}  // namespace kiv::engine
