/*
 * Keeps the panel's settings as values of one key under HKEY_CURRENT_USER; open creates or opens
 * that key, and the reads and writes go through the handle it stores, so it comes first.
 */
#include "panel/win32/registry_settings_key.h"

#include <string>

#include "win/registry.h"

namespace kiv::panel::win32 {

bool RegistrySettingsKey::open() {
    const std::wstring path(kSettingsKeyPath);
    key_ = kiv::win::registry::createKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS);
    return static_cast<bool>(key_);
}

bool RegistrySettingsKey::valueExists(std::wstring_view name) {
    return kiv::win::registry::valueType(key_.get(), std::wstring(name).c_str()).has_value();
}

IntegerRead RegistrySettingsKey::readInteger(std::wstring_view name) {
    const std::wstring value(name);
    const auto type = kiv::win::registry::valueType(key_.get(), value.c_str());
    if (!type) return {ReadStatus::missing, 0};
    if (*type != REG_DWORD) return {ReadStatus::wrongType, 0};
    const auto number = kiv::win::registry::readDword(key_.get(), value.c_str());
    // The type and the number are read in two steps; a value that cannot be read in the second
    // counts as missing, not as zero.
    if (!number) return {ReadStatus::missing, 0};
    return {ReadStatus::ok, *number};
}

bool RegistrySettingsKey::writeInteger(std::wstring_view name, std::uint32_t value) {
    return kiv::win::registry::writeDword(key_.get(), std::wstring(name).c_str(), value);
}

}  // namespace kiv::panel::win32
