#include "registry.h"

namespace kiv::win::registry {

unique_hkey openKey(HKEY root, const char* path, REGSAM access) noexcept {
    unique_hkey key;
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
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return {};
    return type;
}

std::optional<std::uint32_t> readDword(HKEY key, const wchar_t* name) noexcept {
    return readDword(key, static_cast<const wchar_t*>(nullptr), name);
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
