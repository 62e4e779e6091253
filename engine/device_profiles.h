// The mice the hyper-scroll engine serves, and the engine parameters made from the user's settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine_types.h"

namespace kiv::engine {

// Six coefficients that turn the three slider positions into the numbers used for one mouse.
struct ParameterCoefficients {
    double triggerBase;  // trigger at Threshold 7
    double triggerStep;  // added per step of Threshold away from 7
    double speedBase;    // speedFactor at Speed 0
    double speedStep;    // added per step of Speed
    double stopBase;     // stopDistance at Stop 7, before truncation
    double stopStep;     // added per step of Stop away from 7
};

struct DeviceProfile {
    std::string id;  // the device id inside the mouse's interface name, upper case
    ParameterCoefficients coefficients;
};

// The one supported mouse.
DeviceProfile supportedMouseProfile();

// Used by the settings watcher while no supported device has been matched since start.
inline constexpr ParameterCoefficients kFallbackCoefficients{0.8, 0.03, 5.0, 6.0, 1.0, 1.0};

// Filled once at start, before any report is handled, and never changed afterwards: the profiles that
// matchDevice hands out stay where they are for the life of the table.
class ProfileTable {
  public:
    void addProfile(DeviceProfile profile);

    // Upper-cases interfaceName in place (ASCII letters only) and returns the first profile whose id occurs
    // in it with at least one character after its first occurrence; nullptr when none does.
    const DeviceProfile* matchDevice(std::string& interfaceName) const noexcept;

  private:
    std::vector<DeviceProfile> profiles_;
};

double triggerFor(std::uint32_t threshold, const ParameterCoefficients& c) noexcept;
double speedFactorFor(std::uint32_t speed, const ParameterCoefficients& c) noexcept;
// Saturates at the largest signed 32-bit value where the formula leaves that range.
std::int32_t stopDistanceFor(std::uint32_t stop, const ParameterCoefficients& c) noexcept;

EngineParameters computeParameters(std::uint32_t threshold, std::uint32_t speed, std::uint32_t stop,
                                   const DeviceProfile& profile) noexcept;

}  // namespace kiv::engine
