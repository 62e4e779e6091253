/*
 * Holds the options window's wording as two constant tables, one per language, and picks one by
 * the user interface language. textsFor hands out a reference to a table with static storage, so
 * callers may keep it, and the views inside it, for as long as the program runs. Some entries are
 * fragments rather than whole messages: refusalText joins two of them around the refused argument,
 * so the spaces at their ends are part of the wording.
 */
#include "exclude_texts.h"

namespace kiv::exclude {

namespace {

// A language identifier keeps the primary language in its low 10 bits and the sublanguage above
// them: 0x0411 & 0x3FF is 0x11, Japanese, while 0x0409 gives 0x09 and so English.
constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr std::uint16_t kJapanese = 0x11;

// The initializers have to stand in the order in which ExcludeTexts declares its fields; one left
// out still compiles and shows as empty text. The 256 in listFull is written out, so it has to
// follow common::kMaxExcludedPrograms by hand, here and in the English table.
constexpr ExcludeTexts kJapaneseTexts{
    .title = u"Kiv のオプション",
    .close = u"閉じる",
    .programsTab = u"使わないプログラム",
    .intro =
        u"次のプログラムのウィンドウの上では、高速スクロールが始まりません。ホイールはふだんどおりに働きます"
        u"。",
    .addRunning = u"実行中のプログラムを追加…",
    .remove = u"削除",
    .pickerTitle = u"実行中のプログラム",
    .pickerIntro =
        u"ウィンドウを表示しているプログラムです。高速スクロールを使わないプログラムを選んでください。",
    .pickerAdd = u"追加",
    .cancel = u"キャンセル",
    .noPrograms = u"ほかにウィンドウを表示しているプログラムはありません。",
    .listFull = u"一覧に入れられるプログラムは 256 個までです。",
    .notSaved = u"一覧を保存できませんでした。",
    .listUnreadable =
        u"保存されている一覧を読み取れませんでした。一覧を失わないように、ここでは変更できません。",
    .settingsTab = u"設定",
    .switchLabel = u"高速スクロール機能を有効にする",
    .thresholdLabel = u"高速スクロール始動感度 (ホイール)",
    .speedLabel = u"スクロール速度",
    .stopLabel = u"高速スクロール停止感度 (カーソル)",
    .low = u"低",
    .high = u"高",
    .slow = u"遅",
    .fast = u"速",
    .reset = u"設定を初期値に戻す",
    .settingNotSaved = u"設定を保存できませんでした。",
    .miceTab = u"マウス",
    .miceIntro =
        u"高速スクロールと横スクロールを使うマウスにチェックを付けます。Kiv 専用のマウスは常にオンです。いま"
        u"動かしているマウスの行が強調表示されます。",
    .noMice = u"マウスが見つかりません。",
    .vendor = u"ベンダー",
    .product = u"製品",
    .miceNotSaved = u"マウスの一覧を保存できませんでした。",
    .noServedMouse =
        u"接続中のマウスはどれも Kiv の対象になっていないため、高速スクロールと横スクロールは働きません。使う"
        u"マウスにチェックを付けてください。",
    .unknownArgument = u"不明な引数です: ",
    .unknownArgumentEnd = u"",
    .extraArgument = u"引数は一つまでです: ",
    .extraArgumentEnd = u" は余分です。",
    .usage =
        u"使い方: KivExclude [/page:programs | /page:settings | /page:mice | /?]\r\n\r\n"
        u"/page: オプション ウィンドウをそのページ (使わないプログラム、設定、マウス) "
        u"で開きます。ウィンドウが"
        u"開いているときは、そのページに切り替えます。\r\n"
        u"/?: この説明を表示します。",
};

// unknownArgument and extraArgument end in a space and extraArgumentEnd begins with one, because
// refusalText adds the quotes but no spaces: One argument at most: "/?" is one too many. The page
// names in usage repeat those that readCommandLine accepts, so a new page has to be added in both
// places.
constexpr ExcludeTexts kEnglishTexts{
    .title = u"Kiv options",
    .close = u"Close",
    .programsTab = u"Programs",
    .intro =
        u"High-speed scrolling does not start over the windows of these programs. The wheel works there "
        u"as usual.",
    .addRunning = u"Add a running program…",
    .remove = u"Remove",
    .pickerTitle = u"Running programs",
    .pickerIntro =
        u"These programs show a window. Choose the program in which high-speed scrolling stays off.",
    .pickerAdd = u"Add",
    .cancel = u"Cancel",
    .noPrograms = u"No other program shows a window.",
    .listFull = u"The list holds at most 256 programs.",
    .notSaved = u"The list could not be saved.",
    .listUnreadable =
        u"The stored list could not be read. So that it is not lost, it cannot be changed here.",
    .settingsTab = u"Settings",
    .switchLabel = u"Use high-speed scrolling",
    .thresholdLabel = u"Start sensitivity (wheel)",
    .speedLabel = u"Scroll speed",
    .stopLabel = u"Stop sensitivity (cursor)",
    .low = u"Low",
    .high = u"High",
    .slow = u"Slow",
    .fast = u"Fast",
    .reset = u"Restore defaults",
    .settingNotSaved = u"The setting could not be saved.",
    .miceTab = u"Mice",
    .miceIntro =
        u"Check the mice that get high-speed and horizontal scrolling. Kiv's own mice are always on. The "
        u"mouse you are moving now is highlighted.",
    .noMice = u"No mouse was found.",
    .vendor = u"Vendor",
    .product = u"product",
    .miceNotSaved = u"The list of mice could not be saved.",
    .noServedMouse =
        u"None of the attached mice is on, so nothing scrolls faster or sideways yet: check the "
        u"mouse you use.",
    .unknownArgument = u"Unknown argument: ",
    .unknownArgumentEnd = u"",
    .extraArgument = u"One argument at most: ",
    .extraArgumentEnd = u" is one too many.",
    .usage =
        u"Usage: KivExclude [/page:programs | /page:settings | /page:mice | /?]\r\n\r\n"
        u"/page: opens the options window on that page (Programs, Settings, Mice); while the window is open, "
        u"it turns to that page.\r\n"
        u"/?: shows this text.",
};

}  // namespace

// Compares the primary language alone, so the sublanguage does not matter and an identifier of 0
// gets English.
const ExcludeTexts& textsFor(std::uint16_t languageId) noexcept {
    return (languageId & kPrimaryLanguageMask) == kJapanese ? kJapaneseTexts : kEnglishTexts;
}

}  // namespace kiv::exclude
