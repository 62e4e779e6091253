/*
 * Keeps the exclusion list in one registry value under the current user's settings key, opening
 * the key anew for each call. Reading hands readExclusionList a callback that turns each registry
 * answer into a ValueQuery; writing stores the list's value data whole or deletes the value.
 */
#include "registry_list.h"

#include <windows.h>

#include "win/registry.h"

namespace kiv::exclude::win32 {

ExclusionList RegistryListStore::read() {
    win::unique_hkey key;
    // A key that is not there holds no list; one that refuses to open may hold one.
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsPath, 0, KEY_QUERY_VALUE, key.put());
    if (opened == ERROR_FILE_NOT_FOUND) return ExclusionList();
    if (opened != ERROR_SUCCESS) return ExclusionList::unreadable();
    return readExclusionList([&](std::span<std::byte> buffer) {
        DWORD type = 0;
        auto size = static_cast<DWORD>(buffer.size());
        // With an empty buffer the data pointer is null, so the system reports success and puts
        // the value's length in bytes in size: a found value of, say, 40 bytes before anything is
        // copied.
        const LSTATUS status =
            RegQueryValueExW(key.get(), kExcludedValue, nullptr, &type,
                             buffer.empty() ? nullptr : reinterpret_cast<BYTE*>(buffer.data()), &size);
        switch (status) {
            case ERROR_SUCCESS:
                return ValueQuery{ValueQuery::Status::found, type, size};
            case ERROR_MORE_DATA:
                return ValueQuery{ValueQuery::Status::tooSmall, type, size};
            case ERROR_FILE_NOT_FOUND:
                return ValueQuery{ValueQuery::Status::absent, 0, 0};
            default:
                return ValueQuery{ValueQuery::Status::failed, 0, 0};
        }
    });
}

bool RegistryListStore::write(const ExclusionList& list) {
    // Refused before the key is created, so a stored value that could not be read is not
    // overwritten.
    if (list.state() == ListState::unreadable) return false;
    const auto key = win::registry::createKey(HKEY_CURRENT_USER, kSettingsPath, KEY_SET_VALUE);
    if (!key) return false;
    const std::u16string data = list.valueData();
    if (data.empty()) {
        const LSTATUS status = RegDeleteValueW(key.get(), kExcludedValue);
        // A value already missing is the state wanted, so it counts as written.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    return RegSetValueExW(key.get(), kExcludedValue, 0, REG_MULTI_SZ,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

}  // namespace kiv::exclude::win32
