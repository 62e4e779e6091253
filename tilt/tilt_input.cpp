/*
 * Sorts raw mouse records into left tilts, right tilts and everything else, holds the ids a device
 * name is matched against, and turns a repeat count into scroll steps.
 */
#include "tilt_input.h"

#include <functional>
#include <utility>

#include "common/device_match.h"

namespace kiv::tilt {

ServedDevices::ServedDevices(std::span<const std::string_view> table)
    : table_(table.begin(), table.end()), ids_(table_) {}

void ServedDevices::setListed(std::vector<std::string> listed) {
    // Both allocations happen on this local list, so if one throws, the members still hold the old
    // ids.
    std::vector<std::string_view> ids = table_;
    ids.insert(ids.end(), listed.begin(), listed.end());
    // The views point into the strings' own storage, which a move of the vector keeps.
    listed_ = std::move(listed);
    // Spans taken from ids() before this call must not be used afterwards.
    ids_ = std::move(ids);
}

bool isSupportedDevice(std::span<char> deviceName, std::span<const std::string_view> ids) noexcept {
    return common::matchDevice(deviceName, ids, std::identity{}) != nullptr;
}

bool isTiltRecord(const MouseRecord& record, bool deviceSupported) noexcept {
    return record.type == kMouseRecordType && deviceSupported && record.buttonFlags == kTiltButtonFlags;
}

std::optional<TiltDirection> tiltDirection(std::uint16_t buttonData) noexcept {
    // Unsigned, so the shift brings in zeros: 0xFF88 (-120) gives 0xFF, left; 0x0100 (256) gives
    // 0x01, no tilt.
    switch (buttonData >> 8) {
        case 0x00:
            return TiltDirection::Right;
        case 0xFF:
            return TiltDirection::Left;
        default:
            return std::nullopt;
    }
}

StepPlan stepPlan(std::int32_t repeatCount) noexcept {
    constexpr std::int32_t kMostLines = 10;
    if (repeatCount > kMostLines) return {StepCode::Page, 1};
    if (repeatCount > 0) return {StepCode::Line, repeatCount};
    // A zero count skips the scroll loops, but key taps ignore it.
    return {StepCode::Line, 0};
}

}  // namespace kiv::tilt
