// The four hyper-scroll settings in the per-user registry, as the panel's window and the options window
// write them and the engine reads them: key, value names (each a REG_DWORD), the range of the three
// sliders, the system's defaults and how a stored number is shown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kiv::common {

// Under HKEY_CURRENT_USER.
inline constexpr std::wstring_view kSettingsKeyPath = L"Software\\ORVAPC\\Glidekit";

inline constexpr std::wstring_view kEnabledValue = L"Enabled";
inline constexpr std::wstring_view kThresholdValue = L"Threshold";
inline constexpr std::wstring_view kSpeedValue = L"Speed";
inline constexpr std::wstring_view kStopValue = L"Stop";

// Enabled as written: 1 switches high-speed scrolling on, 0 off.
inline constexpr std::uint32_t kSwitchedOn = 1;
inline constexpr std::uint32_t kSwitchedOff = 0;

// The sliders' eight positions; a position and its stored value are the same number.
inline constexpr int kPositionMin = 0;
inline constexpr int kPositionMax = 7;

// The positions the reset restores, and the values first written to a key without Enabled.
inline constexpr int kDefaultThreshold = 0;
inline constexpr int kDefaultSpeed = 3;
inline constexpr int kDefaultStop = 4;

struct FirstValue {
    std::wstring_view name;
    std::uint32_t value;
};
// Written in this order when the key holds no Enabled value (first use).
inline constexpr FirstValue kFirstValues[] = {
    {kEnabledValue, kSwitchedOn},
    {kThresholdValue, kDefaultThreshold},
    {kSpeedValue, kDefaultSpeed},
    {kStopValue, kDefaultStop},
};

// A stored Enabled as a switch shows it: any number but 0 is on.
constexpr bool shownOn(std::uint32_t stored) noexcept {
    return stored != kSwitchedOff;
}

// A stored slider value as the slider shows it: read as a signed number and clamped to the eight
// positions (0xFFFFFFFF is -1, shown at 0).
constexpr int shownPosition(std::uint32_t stored) noexcept {
    return std::clamp<std::int32_t>(static_cast<std::int32_t>(stored), kPositionMin, kPositionMax);
}

}  // namespace kiv::common
