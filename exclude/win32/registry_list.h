// The "Excluded" value of the settings key, as KivExclude reads and writes it.
#pragma once

#include <string>
#include <vector>

namespace kiv::exclude::win32 {

inline constexpr wchar_t kSettingsPath[] = L"Software\\ORVAPC\\Glidekit";
inline constexpr wchar_t kExcludedValue[] = L"Excluded";

// The names, as far as the value is sound (as the engine reads them); none when it is absent or unreadable.
std::vector<std::u16string> readExcludedList();
// Writes the whole list as REG_MULTI_SZ, creating the key when it is missing; an empty list deletes the
// value. false when the system refused.
bool writeExcludedList(const std::vector<std::u16string>& names);

}  // namespace kiv::exclude::win32
