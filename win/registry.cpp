/*
 * Wraps the Win32 registry calls so that callers get owned keys, optionals and bools instead of
 * status codes. The narrow and wide overloads take the same steps and differ in the A or W call
 * beneath. Reads given a root and a path need no open key, while those given only a key and a
 * name, like the writes, rely on the caller having opened it with the right access. Nothing is
 * cached, so a later read sees later changes.
 */
#include "registry.h"

#include <new>

namespace kiv::win::registry {

unique_hkey openKey(HKEY root, const char* path, REGSAM access) noexcept {
    unique_hkey key;
    // The status code is dropped here, so a missing key and a refused access look the same to the
    // caller.
    if (RegOpenKeyExA(root, path, 0, access, key.put()) != ERROR_SUCCESS) key.reset();
    return key;
}

unique_hkey openKey(HKEY root, const wchar_t* path, REGSAM access) noexcept {
    unique_hkey key;
    if (RegOpenKeyExW(root, path, 0, access, key.put()) != ERROR_SUCCESS) key.reset();
    return key;
}

unique_hkey createKey(HKEY root, const char* path, REGSAM access) noexcept {
    unique_hkey key;
    // An existing key is opened with its values untouched; no disposition is asked for, so the
    // caller cannot tell it from a new one.
    if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        key.reset();
    return key;
}

unique_hkey createKey(HKEY root, const wchar_t* path, REGSAM access) noexcept {
    unique_hkey key;
    if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        key.reset();
    return key;
}

std::optional<std::uint32_t> readDword(HKEY root, const char* path, const char* name) noexcept {
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type flag makes the call itself fail on any other type, so value is returned only after
    // a real DWORD was read.
    if (RegGetValueA(root, path, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return {};
    return value;
}

std::optional<std::uint32_t> readDword(HKEY root, const wchar_t* path, const wchar_t* name) noexcept {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(root, path, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return {};
    return value;
}

std::optional<DWORD> valueType(HKEY key, const wchar_t* name) noexcept {
    DWORD type = REG_NONE;
    // Data and size are both null, so only the type is fetched and the value may be of any length.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return {};
    return type;
}

std::optional<std::uint32_t> readDword(HKEY key, const wchar_t* name) noexcept {
    // A null subkey makes RegGetValueW read from key itself.
    return readDword(key, static_cast<const wchar_t*>(nullptr), name);
}

std::optional<ValueData> readValueData(HKEY root, const char* path, const wchar_t* name,
                                       std::size_t maxBytes) noexcept {
    const auto key = openKey(root, path, KEY_QUERY_VALUE);
    if (!key) return ValueData{};
    try {
        ValueData value;
        // The value may be rewritten between asking for its size and reading it: a few tries.
        for (int attempt = 0; attempt < 3; ++attempt) {
            DWORD size = 0;
            LSTATUS status = RegQueryValueExW(key.get(), name, nullptr, &value.type, nullptr, &size);
            if (status == ERROR_FILE_NOT_FOUND) return ValueData{};
            if (status != ERROR_SUCCESS) return std::nullopt;
            if (size > maxBytes) return ValueData{value.type, {}};
            value.data.resize(size);
            status = RegQueryValueExW(key.get(), name, nullptr, &value.type,
                                      reinterpret_cast<BYTE*>(value.data.data()), &size);
            // If the value grew from 100 to 200 bytes since its size was asked, the read ends here
            // and the next try asks for the size anew.
            if (status == ERROR_MORE_DATA) continue;
            if (status == ERROR_FILE_NOT_FOUND) return ValueData{};
            if (status != ERROR_SUCCESS) return std::nullopt;
            // A value that shrank in between fills less than was reserved; size now holds the
            // bytes really read.
            value.data.resize(size);
            return value;
        }
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        // The function is noexcept, so an allocation failure that left it would end the program.
        return std::nullopt;
    }
}

bool writeDword(HKEY key, const char* name, std::uint32_t value) noexcept {
    DWORD data = value;
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
           ERROR_SUCCESS;
}

bool writeDword(HKEY key, const wchar_t* name, std::uint32_t value) noexcept {
    DWORD data = value;
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
           ERROR_SUCCESS;
}

}  // namespace kiv::win::registry
