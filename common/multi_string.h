// The registry's list values (REG_MULTI_SZ) as the suite reads them: raw UTF-16 data, little-endian, that
// anyone may have written, read as far as it is sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::common {

inline constexpr std::uint32_t kMultiStringType = 7;  // REG_MULTI_SZ

// Hands each of the first maxStrings strings of a list value's data to take, in order:
// - a trailing odd byte is no character;
// - the strings end at the first empty string or at the data's end, so a last string without its terminator
//   is still read;
// - a string of more than maxChars characters counts among the first maxStrings but is not handed over.
template <typename Take>
void forEachMultiString(std::span<const std::byte> data, std::size_t maxStrings, std::size_t maxChars,
                        Take take) {
    const std::size_t units = data.size() / 2;
    auto unitAt = [&](std::size_t i) {
        return static_cast<char16_t>(std::to_integer<unsigned>(data[2 * i]) |
                                     (std::to_integer<unsigned>(data[2 * i + 1]) << 8));
    };
    std::u16string text;
    std::size_t strings = 0;
    for (std::size_t at = 0; at < units && strings < maxStrings; ++strings) {
        text.clear();
        std::size_t end = at;
        // A string too long to hand over is skipped without being kept.
        for (; end < units && unitAt(end) != 0; ++end)
            if (text.size() <= maxChars) text.push_back(unitAt(end));
        if (end == at) break;  // the empty string that ends the list
        if (end - at <= maxChars) take(std::u16string_view(text));
        at = end + 1;
    }
}

// The data of a list value: each string with its terminator, then the empty string that ends the list.
template <typename String>
std::u16string multiStringData(const std::vector<String>& strings) {
    std::u16string data;
    for (const auto& s : strings) {
        for (auto c : s) data.push_back(static_cast<char16_t>(c));
        data.push_back(0);
    }
    data.push_back(0);
    return data;
}

}  // namespace kiv::common
