/*
 * Checks that uiLanguageOf chooses by the primary language of a Windows language identifier alone
 * and falls back to English.
 */
#include "common/ui_language.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using kiv::UiLanguage;

TEST(UiLanguageOf, JapaneseOfAnyRegionIsJapaneseAndEveryOtherLanguageEnglish) {
    struct Case {
        std::uint16_t languageId;
        UiLanguage want;
    };
    // The low ten bits decide: 0x0411 and 0x0011 both leave 0x11, while 0x0412 leaves 0x12 and so
    // gives English.
    for (const auto& [languageId, want] : std::array{
             Case{0x0411, UiLanguage::Japanese},  // ja-JP
             Case{0x0011, UiLanguage::Japanese},  // Japanese, neutral
             Case{0x0409, UiLanguage::English},   // en-US
             Case{0x0809, UiLanguage::English},   // en-GB
             Case{0x0404, UiLanguage::English},   // zh-TW: a Chinese system reads no Japanese text
             Case{0x0412, UiLanguage::English},   // ko-KR
             Case{0x0000, UiLanguage::English},   // neutral
         })
        EXPECT_EQ(kiv::uiLanguageOf(languageId), want) << std::hex << languageId;
}

}  // namespace
