#include "device_match.h"

#include <cstdint>
#include <cstring>

namespace kiv::common {

void upperCaseAscii(std::span<char> name) noexcept {
    // It runs for every report of every mouse, over names of about a hundred bytes: eight bytes at a time.
    // In each byte below 0x80, bit 7 of (byte & 0x7F) + (0x80 - 'a') is set from 'a' on, and that of
    // (byte & 0x7F) + (0x80 - 'z' - 1) from past 'z' on; where exactly one is set, and the byte itself is
    // below 0x80, the byte is a lower-case letter, and 0x20 comes off it.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x80 * kOnes;
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, sizeof word);
        const std::uint64_t low = word & ~kHigh;
        const std::uint64_t fromA = low + (0x80 - 'a') * kOnes;
        const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;
        const std::uint64_t lower = (fromA ^ pastZ) & ~word & kHigh;
        word -= lower >> 2;
        std::memcpy(name.data() + i, &word, sizeof word);
    }
    for (; i < name.size(); ++i)
        if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
}

bool namesDevice(std::string_view upperCasedName, std::string_view id) noexcept {
    const auto at = upperCasedName.find(id);
    return at != std::string_view::npos && at + id.size() < upperCasedName.size();
}

}  // namespace kiv::common
