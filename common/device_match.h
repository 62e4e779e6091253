// How both engines recognise their mice: by a device id inside the interface name of a raw-input device.
#pragma once

#include <functional>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <string_view>

namespace kiv::common {

// Upper-cases the ASCII letters a to z in place; every other byte stays.
void upperCaseAscii(std::span<char> name) noexcept;

// Whether an upper-cased interface name names the device: the id occurs in it and at least one more
// character follows its first occurrence. Interface names always go on after the product id, so a name that
// ends with the id is not one the system hands out.
bool namesDevice(std::string_view upperCasedName, std::string_view id) noexcept;

// Upper-cases name in place and returns the first entry of table whose id (idOf(entry)) the name names;
// nullptr when none does.
template <std::ranges::forward_range Table, typename IdOf>
const std::ranges::range_value_t<Table>* matchDevice(std::span<char> name, const Table& table,
                                                     IdOf idOf) noexcept {
    upperCaseAscii(name);
    const std::string_view upper(name.data(), name.size());
    for (const auto& entry : table)
        if (namesDevice(upper, std::string_view(std::invoke(idOf, entry)))) return std::addressof(entry);
    return nullptr;
}

}  // namespace kiv::common
