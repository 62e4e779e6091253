/*
 * Lets the tests act on what lies outside their process: reg.exe, a running engine found by its
 * window, and the registry. Both writers use the one real settings key, so what they write stays
 * for later tests until it is replaced or deleted.
 */
#include "test_support.h"

#include "win/registry.h"
#include "win/testing/single_instance.h"

namespace kiv::engine::testing {

bool reg(const std::string& arguments) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    // The full path keeps the search path out of it, and only exit code 0 counts as success.
    return runToEnd(std::string(system) + "\\reg.exe", arguments) == DWORD{0};
}

HWND findEngine() {
    return FindWindowA(kEngineClass, kEngineTitle);
}

void quitEngine() {
    win::testing::SingleInstanceProgram{siblingProgram("KivScroll.exe"), kEngineClass, kEngineTitle}
        .quitAll();
}

void writeSettings(std::optional<std::uint32_t> enabled, std::optional<std::uint32_t> threshold,
                   std::optional<std::uint32_t> speed, std::optional<std::uint32_t> stop) {
    auto key = win::registry::createKey(HKEY_CURRENT_USER, kSettingsKey, KEY_WRITE);
    const std::pair<const char*, std::optional<std::uint32_t>> values[] = {
        {"Enabled", enabled}, {"Threshold", threshold}, {"Speed", speed}, {"Stop", stop}};
    for (const auto& [name, value] : values) {
        // This asks whether a number was given, not whether it is nonzero: a given 0 is written.
        if (value)
            win::registry::writeDword(key.get(), name, *value);
        else
            RegDeleteValueA(key.get(), name);
    }
}

bool writeExcluded(const std::vector<std::u16string>& names) {
    auto key = win::registry::createKey(HKEY_CURRENT_USER, kSettingsKey, KEY_WRITE);
    if (!key) return false;
    if (names.empty()) {
        const LSTATUS status = RegDeleteValueA(key.get(), "Excluded");
        // A value that was already missing counts as deleted.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    // For a.exe and b.exe this makes 6 + 6 + 1 = 13 units, stored as 26 bytes.
    std::u16string data;
    for (const auto& name : names) data += name + u'\0';
    data += u'\0';
    return RegSetValueExW(key.get(), L"Excluded", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

std::optional<KeyCounts> keyCounts(HKEY key) {
    KeyCounts counts;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &counts.subkeys, nullptr, nullptr, &counts.values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return counts;
}

}  // namespace kiv::engine::testing
