// The "Mice" list of the settings key as the programs that follow it read it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kiv::win {

inline constexpr wchar_t kSettingsKeyPath[] = L"Software\\ORVAPC\\Glidekit";

// One read of the list, as far as the value is sound (absent, or of another type: no mouse); nothing when it
// could not be read (out of memory, a system error), and then the caller keeps the list it has.
std::optional<std::vector<std::string>> readMiceList(HKEY root, const char* path) noexcept;

}  // namespace kiv::win
