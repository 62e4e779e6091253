#include "test_support.h"

#include "win/registry.h"
#include "win/testing/single_instance.h"

namespace kiv::engine::testing {

bool reg(const std::string& arguments) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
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
        if (value)
            win::registry::writeDword(key.get(), name, *value);
        else
            RegDeleteValueA(key.get(), name);
    }
}

std::optional<KeyCounts> keyCounts(HKEY key) {
    KeyCounts counts;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &counts.subkeys, nullptr, nullptr, &counts.values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return counts;
}

}  // namespace kiv::engine::testing
