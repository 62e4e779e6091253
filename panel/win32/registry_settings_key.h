// The settings key in the user's registry hive.
#pragma once

#include <windows.h>

#include "panel/settings_key.h"
#include "win/handles.h"

namespace kiv::panel::win32 {

class RegistrySettingsKey : public SettingsKey {
  public:
    bool open() override;
    void close() override { key_.reset(); }
    bool valueExists(std::wstring_view name) override;
    IntegerRead readInteger(std::wstring_view name) override;
    bool writeInteger(std::wstring_view name, std::uint32_t value) override;

  private:
    // Empty until open succeeds and again after close; the value methods use it without a check,
    // so callers open the key first.
    kiv::win::unique_hkey key_;
};

}  // namespace kiv::panel::win32
