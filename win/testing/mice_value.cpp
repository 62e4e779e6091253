/*
 * Builds the multi-string in memory and stores it with one call, or deletes the value when there
 * are no ids.
 */
#include "mice_value.h"

#include <windows.h>

#include "win/registry.h"

namespace kiv::win::testing {

bool writeMiceValue(const std::vector<std::string>& ids) {
    auto key = registry::createKey(HKEY_CURRENT_USER, L"Software\\ORVAPC\\Glidekit", KEY_WRITE);
    if (!key) return false;
    if (ids.empty()) {
        const LSTATUS status = RegDeleteValueW(key.get(), L"Mice");
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    std::wstring data;
    for (const auto& id : ids) {
        // Widens char by char, which is right for ASCII ids only. "A" and "B" give A, 0, B, 0, 0:
        // five characters, ten bytes.
        data.append(id.begin(), id.end());
        data.push_back(L'\0');
    }
    data.push_back(L'\0');
    return RegSetValueExW(key.get(), L"Mice", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace kiv::win::testing
