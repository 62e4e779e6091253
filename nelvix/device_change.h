// What the library's window makes of one WM_DEVICECHANGE: the event code and the device-interface broadcast
// that the system hands over, read from its bytes with every size checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kiv::nelvix {

// A GUID by its fields, as it lies in memory (little-endian).
struct ClassGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const ClassGuid&, const ClassGuid&) = default;
};

// The device interface class of HID collections, {4D1E55B2-F16F-11CF-88CB-001111000030}.
inline constexpr ClassGuid kHidInterfaceClass{
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// The event codes of WM_DEVICECHANGE (its wParam) that the library follows.
inline constexpr std::uintptr_t kDeviceArrival = 0x8000;         // DBT_DEVICEARRIVAL
inline constexpr std::uintptr_t kDeviceRemoveComplete = 0x8004;  // DBT_DEVICEREMOVECOMPLETE

// DEV_BROADCAST_DEVICEINTERFACE_W: three 32-bit fields (size of the whole broadcast, device type,
// reserved), the class GUID, then the interface path as NUL-terminated UTF-16 that fills the rest.
inline constexpr std::size_t kBroadcastHeaderSize = 12;
inline constexpr std::size_t kBroadcastNameOffset = 28;
inline constexpr std::uint32_t kDeviceTypeInterface = 5;  // DBT_DEVTYP_DEVICEINTERFACE
// No interface path is longer than the longest path the system knows (32767 characters and a NUL).
inline constexpr std::size_t kMaxBroadcastSize = kBroadcastNameOffset + 32768 * 2;

struct InterfaceBroadcast {
    ClassGuid classGuid;
    std::wstring path;
};

// Reads a device-interface broadcast from the bytes at its start. The size it states must cover the path
// and its NUL and must lie within bytes; anything else (another device type, a short or overlong size, a
// path without its NUL) is not a device-interface broadcast.
std::optional<InterfaceBroadcast> readInterfaceBroadcast(std::span<const std::byte> bytes);

// What one WM_DEVICECHANGE asks of the library.
struct DeviceChange {
    enum class Kind { None, Arrival, Removal };
    Kind kind = Kind::None;
    std::wstring path;  // the interface that arrived or went away

    friend bool operator==(const DeviceChange&, const DeviceChange&) = default;
};

// An arrival or a completed removal of a HID interface with a path; every other event, class or broadcast
// is None.
DeviceChange readDeviceChange(std::uintptr_t event, std::span<const std::byte> broadcast);

}  // namespace kiv::nelvix
