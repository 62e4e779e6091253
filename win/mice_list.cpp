/*
 * Reads the registry value with a size limit and parses it; running out of memory while parsing
 * becomes nothing, since no exception may leave a noexcept function.
 */
#include "mice_list.h"

#include <new>

#include "common/listed_mice.h"
#include "registry.h"

namespace kiv::win {

std::optional<std::vector<std::string>> readMiceList(HKEY root, const char* path) noexcept {
    const auto value = registry::readValueData(root, path, L"Mice", common::kMaxMiceValueBytes);
    if (!value) return std::nullopt;
    try {
        return common::parseMiceValue(value->type, value->data);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace kiv::win
