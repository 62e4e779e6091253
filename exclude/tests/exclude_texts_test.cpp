#include "exclude/exclude_texts.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace kiv::exclude;

namespace {

TEST(ExcludeTexts, JapaneseForEveryJapaneseLocaleEnglishOtherwise) {
    for (std::uint16_t japanese : std::initializer_list<std::uint16_t>{0x0411, 0x0011, 0x0811})
        EXPECT_EQ(textsFor(japanese).title, u"高速スクロールを使わないプログラム") << japanese;
    for (std::uint16_t other : std::initializer_list<std::uint16_t>{0x0409, 0x0809, 0x0407, 0x0000, 0x0412})
        EXPECT_EQ(textsFor(other).title, u"Programs without high-speed scrolling") << other;
    const ExcludeTexts& ja = textsFor(0x0411);
    EXPECT_EQ(ja.addRunning, u"実行中のプログラムを追加…");
    EXPECT_EQ(ja.remove, u"削除");
    const ExcludeTexts& en = textsFor(0x0409);
    EXPECT_EQ(en.addRunning, u"Add a running program…");
    EXPECT_EQ(en.remove, u"Remove");
}

}  // namespace
