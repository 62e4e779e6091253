// The "Excluded" value of the settings key, as KivExclude reads and writes it.
#pragma once

#include "exclude/exclusion_list.h"

namespace kiv::exclude::win32 {

inline constexpr wchar_t kSettingsPath[] = L"Software\\ORVAPC\\Glidekit";
inline constexpr wchar_t kExcludedValue[] = L"Excluded";

class RegistryListStore : public ListStore {
  public:
    // The value read whole; absent when it or the key is missing; unreadable when it cannot be read whole.
    ExclusionList read() override;
    // Writes the whole value as REG_MULTI_SZ, creating the key when it is missing; a list that holds nothing
    // deletes the value. false when the system refused, or for an unreadable list.
    bool write(const ExclusionList& list) override;
};

}  // namespace kiv::exclude::win32
