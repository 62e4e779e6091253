// Registry access through owned keys; every read names the one type it accepts.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "handles.h"

namespace kiv::win::registry {

// Opens an existing key; empty when it cannot be opened.
unique_hkey openKey(HKEY root, const char* path, REGSAM access) noexcept;
unique_hkey openKey(HKEY root, const wchar_t* path, REGSAM access) noexcept;

// Opens the key, creating it (non-volatile) when it does not exist; empty on failure.
unique_hkey createKey(HKEY root, const char* path, REGSAM access) noexcept;
unique_hkey createKey(HKEY root, const wchar_t* path, REGSAM access) noexcept;

// Reads a value stored as REG_DWORD; any other type, a missing value or key reads as nothing.
std::optional<std::uint32_t> readDword(HKEY root, const char* path, const char* name) noexcept;
std::optional<std::uint32_t> readDword(HKEY root, const wchar_t* path, const wchar_t* name) noexcept;

// The type of a value of an open key (REG_DWORD, REG_SZ, ...); nothing when the value does not exist.
std::optional<DWORD> valueType(HKEY key, const wchar_t* name) noexcept;

// Reads a value of an open key stored as REG_DWORD; any other type or a missing value reads as nothing.
std::optional<std::uint32_t> readDword(HKEY key, const wchar_t* name) noexcept;

// A value's type and its data as they are stored.
struct ValueData {
    DWORD type = REG_NONE;
    std::vector<std::byte> data;
};

// Reads a value of any type: an absent value or key reads as REG_NONE without data, a value of more than
// maxBytes as its type without data; nothing when the system fails or memory runs out.
std::optional<ValueData> readValueData(HKEY root, const char* path, const wchar_t* name,
                                       std::size_t maxBytes) noexcept;

// Stores a REG_DWORD value in an open key; false when the system refuses.
bool writeDword(HKEY key, const char* name, std::uint32_t value) noexcept;
bool writeDword(HKEY key, const wchar_t* name, std::uint32_t value) noexcept;

}  // namespace kiv::win::registry
