// The panel's settings key: the four values it writes for the hyper-scroll engine, and the registry errors.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/settings_values.h"

namespace kiv::panel {

// The key (under HKEY_CURRENT_USER, opened with full access and created when missing) and its values, as
// every program of the suite that writes them names them.
using common::kEnabledValue;
using common::kSettingsKeyPath;
using common::kSpeedValue;
using common::kStopValue;
using common::kThresholdValue;

// A registry operation that failed; its text is what the user sees in the error box.
class RegistryError : public std::runtime_error {
  public:
    explicit RegistryError(std::wstring text);
    const std::wstring& text() const noexcept { return text_; }

  private:
    std::wstring text_;
};

enum class ReadStatus : std::uint8_t { ok, missing, wrongType };

struct IntegerRead {
    ReadStatus status = ReadStatus::missing;
    std::uint32_t value = 0;
};

// The settings key as the registry holds it. One open key at a time; every call but open() needs it open.
class SettingsKey {
  public:
    virtual ~SettingsKey() = default;

    // Opens the settings key, creating it when it is missing; false when neither works.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool valueExists(std::wstring_view name) = 0;
    // A value stored as REG_DWORD; anything else reads as missing or of the wrong type.
    virtual IntegerRead readInteger(std::wstring_view name) = 0;
    // Stores the value as REG_DWORD; false when the system refuses.
    virtual bool writeInteger(std::wstring_view name, std::uint32_t value) = 0;
};

// The errors as the user sees them, with the value's name.
std::wstring getDataFailedText(std::wstring_view name);
std::wstring invalidTypeText(std::wstring_view name);
std::wstring setDataFailedText(std::wstring_view name);

// One operation on the key: opens it, or joins the operation that already holds it open (a slider that moves
// during a load writes to the key the load opened), and closes it at the end only when it opened it.
class KeyOperation {
  public:
    explicit KeyOperation(SettingsKey& key, bool& keyOpen);
    KeyOperation(const KeyOperation&) = delete;
    KeyOperation& operator=(const KeyOperation&) = delete;
    ~KeyOperation();

    explicit operator bool() const noexcept { return keyOpen_; }

    bool exists(std::wstring_view name);
    // Reads a value as the signed number the sliders take; throws RegistryError when it cannot.
    std::int32_t read(std::wstring_view name);
    // Writes a value; throws RegistryError when the system refuses.
    void write(std::wstring_view name, std::uint32_t value);

  private:
    SettingsKey& key_;
    bool& keyOpen_;
    bool owner_ = false;
};

}  // namespace kiv::panel
