// The language the suite's console diagnostics speak: the user's UI language where the suite has texts for
// it (Japanese), English otherwise.
#pragma once

#include <cstdint>

namespace kiv {

enum class UiLanguage { English, Japanese };

// A Windows language identifier (GetUserDefaultUILanguage) as the diagnostics' language: its primary
// language decides, whatever the region.
constexpr UiLanguage uiLanguageOf(std::uint16_t languageId) {
    constexpr std::uint16_t kPrimaryLanguageMask = 0x03FF;
    constexpr std::uint16_t kJapanese = 0x11;
    return (languageId & kPrimaryLanguageMask) == kJapanese ? UiLanguage::Japanese : UiLanguage::English;
}

}  // namespace kiv
