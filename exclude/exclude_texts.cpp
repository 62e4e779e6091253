#include "exclude_texts.h"

namespace kiv::exclude {

namespace {

constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr std::uint16_t kJapanese = 0x11;

constexpr ExcludeTexts kJapaneseTexts{
    u"高速スクロールを使わないプログラム",
    u"次のプログラムのウィンドウの上では、高速スクロールが始まりません。ホイールはふだんどおりに働きます。",
    u"実行中のプログラムを追加…",
    u"削除",
    u"閉じる",
    u"実行中のプログラム",
    u"ウィンドウを表示しているプログラムです。高速スクロールを使わないプログラムを選んでください。",
    u"追加",
    u"キャンセル",
    u"ほかにウィンドウを表示しているプログラムはありません。",
    u"一覧に入れられるプログラムは 256 個までです。",
    u"一覧を保存できませんでした。",
};

constexpr ExcludeTexts kEnglishTexts{
    u"Programs without high-speed scrolling",
    u"High-speed scrolling does not start over the windows of these programs. The wheel works there as "
    u"usual.",
    u"Add a running program…",
    u"Remove",
    u"Close",
    u"Running programs",
    u"These programs show a window. Choose the program in which high-speed scrolling stays off.",
    u"Add",
    u"Cancel",
    u"No other program shows a window.",
    u"The list holds at most 256 programs.",
    u"The list could not be saved.",
};

}  // namespace

const ExcludeTexts& textsFor(std::uint16_t languageId) noexcept {
    return (languageId & kPrimaryLanguageMask) == kJapanese ? kJapaneseTexts : kEnglishTexts;
}

}  // namespace kiv::exclude
