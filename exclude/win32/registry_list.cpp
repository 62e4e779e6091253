#include "registry_list.h"

#include <windows.h>

#include "engine/excluded_programs.h"
#include "win/registry.h"

namespace kiv::exclude::win32 {

std::vector<std::u16string> readExcludedList() {
    const auto key = win::registry::openKey(HKEY_CURRENT_USER, kSettingsPath, KEY_QUERY_VALUE);
    if (!key) return {};
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), kExcludedValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size > engine::kMaxExcludedValueBytes)
        return {};
    std::vector<std::byte> data(size);
    if (RegQueryValueExW(key.get(), kExcludedValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
        return {};
    data.resize(size);
    return engine::parseExcludedValue(type, data);
}

bool writeExcludedList(const std::vector<std::u16string>& names) {
    const auto key = win::registry::createKey(HKEY_CURRENT_USER, kSettingsPath, KEY_SET_VALUE);
    if (!key) return false;
    if (names.empty()) {
        const LSTATUS status = RegDeleteValueW(key.get(), kExcludedValue);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    const std::u16string data = engine::excludedValueData(names);
    return RegSetValueExW(key.get(), kExcludedValue, 0, REG_MULTI_SZ,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

}  // namespace kiv::exclude::win32
