/*
 * Checks which language textsFor picks for a Windows language identifier, then samples a few texts
 * of both.
 */
#include "exclude/exclude_texts.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace kiv::exclude;

namespace {

TEST(ExcludeTexts, JapaneseForEveryJapaneseLocaleEnglishOtherwise) {
    // These share the primary language 0x11 in their low ten bits and differ above them; 0x0412
    // below is Korean, one away from 0x0411, and gets English.
    for (std::uint16_t japanese : std::initializer_list<std::uint16_t>{0x0411, 0x0011, 0x0811})
        EXPECT_EQ(textsFor(japanese).title, u"Kiv のオプション") << japanese;
    for (std::uint16_t other : std::initializer_list<std::uint16_t>{0x0409, 0x0809, 0x0407, 0x0000, 0x0412})
        EXPECT_EQ(textsFor(other).title, u"Kiv options") << other;
    const ExcludeTexts& ja = textsFor(0x0411);
    EXPECT_EQ(ja.addRunning, u"実行中のプログラムを追加…");
    EXPECT_EQ(ja.settingsTab, u"設定");
    EXPECT_EQ(ja.speedLabel, u"スクロール速度");
    const ExcludeTexts& en = textsFor(0x0409);
    EXPECT_EQ(en.addRunning, u"Add a running program…");
    EXPECT_EQ(en.settingsTab, u"Settings");
    EXPECT_EQ(en.speedLabel, u"Scroll speed");
}

}  // namespace
