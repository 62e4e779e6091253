#include "device_match.h"

namespace kiv::common {

void upperCaseAscii(std::span<char> name) noexcept {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool namesDevice(std::string_view upperCasedName, std::string_view id) noexcept {
    const auto at = upperCasedName.find(id);
    return at != std::string_view::npos && at + id.size() < upperCasedName.size();
}

}  // namespace kiv::common
