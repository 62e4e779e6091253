// The tilt engine's input filter: which raw mouse records are tilts of a supported mouse, and which way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::tilt {

enum class TiltDirection { Left, Right };

// The mice whose tilt wheel the engine serves, by the device id inside their interface name.
inline constexpr std::array<std::string_view, 6> kSupportedDevices{"VID_0B7C&PID_4E01", "VID_0B7C&PID_4E02",
                                                                   "VID_0B7C&PID_4E07", "VID_0B7C&PID_4E08",
                                                                   "VID_0B7C&PID_4E31", "VID_0B7C&PID_4E41"};

// The ids whose tilts are delivered: a fixed table (the supported mice), and the mice the user listed beside
// them, which change while the engine runs.
class ServedDevices {
  public:
    explicit ServedDevices(std::span<const std::string_view> table = kSupportedDevices);
    // Replaces the listed ids; the table's stay.
    void setListed(std::vector<std::string> listed);
    std::span<const std::string_view> ids() const noexcept { return ids_; }

  private:
    std::vector<std::string_view> table_;
    std::vector<std::string> listed_;
    std::vector<std::string_view> ids_;  // the table's, then the listed ones
};

inline constexpr std::uint32_t kMouseRecordType = 0;       // RIM_TYPEMOUSE
inline constexpr std::uint16_t kTiltButtonFlags = 0x0800;  // RI_MOUSE_HWHEEL, and nothing else

// The fields of a raw mouse record that the filter reads.
struct MouseRecord {
    std::uint32_t type = kMouseRecordType;
    std::uint16_t buttonFlags = 0;
    std::uint16_t buttonData = 0;  // the horizontal-wheel delta in two's complement; positive is right
};

// Upper-cases deviceName in place and tells whether it names a device of ids.
bool isSupportedDevice(std::span<char> deviceName,
                       std::span<const std::string_view> ids = kSupportedDevices) noexcept;

// A mouse record of a supported device that carries the horizontal wheel alone: a tilt with a button pressed
// in the same record, or a vertical wheel, is not one.
bool isTiltRecord(const MouseRecord& record, bool deviceSupported) noexcept;

// The high byte of the delta decides: 0x00 is right (zero included), 0xFF is left, anything else is no tilt.
std::optional<TiltDirection> tiltDirection(std::uint16_t buttonData) noexcept;

// What the repeat count asks of every "steps to" of the delivery.
enum class StepCode { Line, Page };
struct StepPlan {
    StepCode code = StepCode::Line;
    std::int32_t count = 0;
};
// More than 10 characters: one page; 1 to 10: that many lines; 0 or less: nothing.
StepPlan stepPlan(std::int32_t repeatCount) noexcept;

}  // namespace kiv::tilt
