// The mice the user turned on beyond the built-in ones: the settings key's "Mice" value (REG_MULTI_SZ), one
// device id a string, which the scroll engine, the tilt engine and the panel read and the options window
// writes.
//
// A device id is the part of a raw-input interface name that names the mouse model. USB names it
// "VID_046D&PID_C077" (four hexadecimal digits each); Bluetooth HID names it "VID&0002046D_PID&B023" (the
// vendor with its source in front: 0001 Bluetooth, 0002 USB) and Bluetooth LE "VID&02046D_PID&B023". Both
// may be followed by a composite device's "&MI_01" or a collection's "&COL02": those name a part of the
// mouse, not its model, and are no part of the id. A device matches an id when its upper-cased interface
// name contains the id with at least one more character after it (namesDevice), as the built-in ids match.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "multi_string.h"

namespace kiv::common {

inline constexpr std::size_t kMaxListedMice = 256;
// Longer than any id of the forms above (21 characters); a longer string is none.
inline constexpr std::size_t kMaxMouseIdChars = 32;
// More than any sound list needs; a larger value is not read at all.
inline constexpr std::size_t kMaxMiceValueBytes = 64 * 1024;

// The mice the suite serves without being told: the tilt engine serves all six, the scroll engine and the
// panel the one whose profile they have.
inline constexpr std::array<std::string_view, 6> kBuiltInMice{"VID_0B7C&PID_4E01", "VID_0B7C&PID_4E02",
                                                              "VID_0B7C&PID_4E07", "VID_0B7C&PID_4E08",
                                                              "VID_0B7C&PID_4E31", "VID_0B7C&PID_4E41"};
inline constexpr std::string_view kProfiledMouse = "VID_0B7C&PID_4E31";

// The vendor and product numbers an id spells (for Bluetooth the vendor without its source), as the HID
// attributes of the device give them.
struct MouseModel {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;

    friend bool operator==(const MouseModel&, const MouseModel&) = default;
};

// The model of an id of one of the forms above, in upper case; nothing for any other text.
std::optional<MouseModel> modelOfMouseId(std::string_view id) noexcept;

// The id the options window writes for the device of an interface name: the first id of either form in it,
// upper-cased; nothing when the name has none (a device of another bus, a name that could not be read).
std::optional<std::string> mouseIdOf(std::string_view interfaceName);

bool isBuiltInMouse(std::string_view id) noexcept;

// Reads the value's type and raw data as far as they are sound (forEachMultiString): a value of another type
// than REG_MULTI_SZ lists no mouse; only the first 256 strings count; blanks and tabs around a string are
// dropped and letters upper-cased; a string that is no id of the forms above (over 32 characters, a name
// that would match other mice, other text) is skipped, and so is an id listed before.
std::vector<std::string> parseMiceValue(std::uint32_t type, std::span<const std::byte> data);

// The value's data for a list of ids: each id with its terminator, then the empty string that ends it.
std::u16string miceValueData(const std::vector<std::string>& ids);

}  // namespace kiv::common
