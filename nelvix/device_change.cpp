/*
 * Turns the raw bytes of a device notification into an arrival or removal of a HID interface. The
 * event code is checked first, then the broadcast is measured and decoded, and last its class and
 * path decide. Input that fails a check yields an empty result instead of an error.
 */
#include "device_change.h"

namespace kiv::nelvix {

namespace {

// Builds the value from the highest byte down, so 05 00 00 00 gives 5 at any alignment. The caller
// must have checked that at + width lies within bytes.
std::uint32_t readUint(std::span<const std::byte> bytes, std::size_t at, std::size_t width) noexcept {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | std::to_integer<std::uint32_t>(bytes[at + i]);
    return value;
}

}  // namespace

std::optional<InterfaceBroadcast> readInterfaceBroadcast(std::span<const std::byte> bytes) {
    if (bytes.size() < kBroadcastHeaderSize) return std::nullopt;
    const std::size_t size = readUint(bytes, 0, 4);
    // The least size is 30: the name's offset 28 plus one two-byte NUL. From here on the stated
    // size, not the length of bytes, bounds the reading.
    if (size < kBroadcastNameOffset + 2 || size > bytes.size() || size > kMaxBroadcastSize)
        return std::nullopt;
    if (readUint(bytes, 4, 4) != kDeviceTypeInterface) return std::nullopt;

    InterfaceBroadcast broadcast;
    broadcast.classGuid.data1 = readUint(bytes, 12, 4);
    broadcast.classGuid.data2 = static_cast<std::uint16_t>(readUint(bytes, 16, 2));
    broadcast.classGuid.data3 = static_cast<std::uint16_t>(readUint(bytes, 18, 2));
    for (std::size_t i = 0; i < broadcast.classGuid.data4.size(); ++i)
        broadcast.classGuid.data4[i] = std::to_integer<std::uint8_t>(bytes[20 + i]);

    // An odd last byte is never read: with size 31 only the unit at 28 is looked at.
    for (std::size_t at = kBroadcastNameOffset; at + 2 <= size; at += 2) {
        const auto unit = static_cast<wchar_t>(readUint(bytes, at, 2));
        if (unit == L'\0') return broadcast;
        broadcast.path.push_back(unit);
    }
    return std::nullopt;
}

DeviceChange readDeviceChange(std::uintptr_t event, std::span<const std::byte> broadcast) {
    if (event != kDeviceArrival && event != kDeviceRemoveComplete) return {};
    auto read = readInterfaceBroadcast(broadcast);
    if (!read || read->classGuid != kHidInterfaceClass || read->path.empty()) return {};
    return {event == kDeviceArrival ? DeviceChange::Kind::Arrival : DeviceChange::Kind::Removal,
            std::move(read->path)};
}

}  // namespace kiv::nelvix
