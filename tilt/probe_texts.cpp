/*
 * Keeps tiltprobe's wording in two constant tables of one type and picks a table by the user's
 * language. Some texts are whole lines; others are fragments without a line end that are set into
 * a frame or followed by a tail. With an "OperaWindowClass" focus window, for instance, ruleTap
 * takes becauseOpera and keyRight and reads: rule: an "OperaWindowClass" focus window: the right
 * arrow key is tapped; one of the three ruleTap tails then completes the sentence and ends the
 * line. Spaces and line ends at the edges of a text are therefore part of how the pieces fit.
 */
#include "probe_texts.h"

namespace kiv::tilt {

namespace {

// One text per line as far as the line allows, so that a translator reads each whole.
// clang-format off
constexpr ProbeTexts kEnglish{
    .usage =
        "usage: tiltprobe [--watch | --help]\n"
        "  Tells what a tilt to the right would do in the window under the cursor: the windows the tilt engine\n"
        "  looks at, the rule it applies and the messages it would post. Nothing is posted.\n"
        "  --watch  look again every half second and print whenever the answer changes (Ctrl+C ends)\n"
        "  First it says whether the tilt engine KivTilt runs, and whether another mouse program's window makes "
        "it\n"
        "  end at the next tilt.\n"
        "  Output: the user's language (Japanese or English); to a console as it is, to a file or a pipe in "
        "UTF-8.\n",
    .writeFailed = "tiltprobe: the output could not be written\n",
    .oneArgumentAtMost = "tiltprobe: one argument at most: \"%s\" after \"%s\" is one too many\n",
    .unknownArgument = "tiltprobe: unknown argument \"%s\"\n",
    .none = "none",
    .theDesktop = " (the desktop)",
    .becauseFocusScrolls = "the focus window has WS_HSCROLL",
    .becauseXpsViewer = "an XPS viewer's focus window",
    .becauseOpera = "an \"OperaWindowClass\" focus window",
    .becauseSweepAtl = "an \"ATL:2E8543C0\" in the sweep",
    .becauseSweepInternetExplorer = "an \"Internet Explorer_Server\" in the sweep",
    .becauseSweepNotifySinkBar = "a horizontal \"ScrollBar\" under a \"CtrlNotifySink\"",
    .becauseSweepBar = "a horizontal bar in the sweep",
    .becauseOisCollection = "an \"OIS Collection Window\" under the cursor: the first or the last bar",
    .becauseTreeView = "a \"SysTreeView32\" under the cursor",
    .becauseMdiClient = "an \"MDIClient\" under the cursor",
    .becauseCornerDialog = "a \"#32770\" below the focus window's corner",
    .becauseCornerNuiScrollbar = "an \"NUIScrollbar\" below the focus window's corner",
    .becausePublisherPage = "an \"MSPPage\" under the cursor, lParam the window below its corner",
    .keyRight = "right",
    .keyLeft = "left",
    .ruleTap = "rule: %s: the %s arrow key is tapped; ",
    .ruleTapNoScrollRule = "no scroll rule matches, so no scroll message is sent\n",
    .ruleTapThenPage = "then \"MSPPage\" under the cursor: the focus window is scrolled\n",
    .ruleTapThenScrollRules = "then the scroll rules\n",
    .ruleBlockedUnderCursor =
        "rule: list views, tab controls, status bars and dialog boxes under the cursor get nothing\n",
    .ruleOwnThread = "rule: the window belongs to the engine's own thread: nothing is sent\n",
    .ruleJoinFailed = "rule: the input of the window's thread cannot be joined: nothing is sent\n",
    .ruleNoFocus = "rule: that thread has no focus window: nothing is sent\n",
    .ruleBlockedFocus = "rule: edit boxes and list views as the focus window get nothing\n",
    .ruleFocusScrolls = "rule: the focus window has WS_HSCROLL: it is scrolled\n",
    .rulePublisher =
        "rule: \"MSWinPub\" focus window: the sweep of its parent's descendants, the window under the cursor, "
        "the window below the focus window's corner\n",
    .rulePageUnderCursor = "rule: \"MSPPage\" under the cursor: the focus window is scrolled\n",
    .ruleNoRule = "rule: no rule matches: nothing is sent\n",
    .otherMouseProgram =
        "another mouse program's window (class \"PLX4E08_MOUSE_HSCROLL\", title \"PLX4E08_MOUSE\") is open",
    .whatToDo =
        "the two do not work together: quit that program, then start KivTilt.exe (or the suite with "
        "KivStart.exe)",
    .engineRunning = "tilt engine: KivTilt is running\n",
    .engineRunningButOther =
        "tilt engine: KivTilt is running, but %s, so it ends itself at the next tilt and sends nothing for it; "
        "%s\n",
    .engineNotRunningAndOther =
        "tilt engine: KivTilt is not running, and %s, at which KivTilt ends itself at its first tilt; %s\n",
    .engineNotRunning =
        "tilt engine: KivTilt is not running, so a tilt sends nothing beyond the system's own horizontal-wheel "
        "message; start KivTilt.exe (or the suite with KivStart.exe) from the suite's folder\n",
    .tiltIfRunning = "with KivTilt running, a tilt to the right would",
    .tiltWithoutOther = "without the other mouse program's window, a tilt to the right would",
    .tiltNow = "a tilt to the right would",
    .systemMessage = "the program still gets the system's own horizontal-wheel message (WM_MOUSEHWHEEL)",
    .sendsNothing = "%s send nothing; %s\n",
    .actionsHeading = "%s:\n",
    .tapLine = "  tap the %s arrow key (%s)\n",
    .codesThen = " then ",
    .postLine = "  post %llu x WM_HSCROLL %s to %s, lParam %s (%s)\n",
    .noScrollMessage = "  and no scroll message: %s\n",
    .cursorLine = "cursor at (%d, %d); horizontal scroll characters: %d\n",
    .underCursorNone = "window under the cursor: none\n",
    .underCursor = "window under the cursor: %s, thread %u\n",
    .parents = "  parents: %s\n",
    .focusNotLookedUp = "focus window of that thread: not looked up\n",
    .focusUnknown = "focus window of that thread: unknown\n",
    .focusNone = "focus window of that thread: none\n",
    .focus = "focus window of that thread: %s, style 0x%08X\n",
    .zeroCharacters =
        "  the system's horizontal scroll setting is %d characters, so the rule sends no scroll message: set "
        "\"Horizontal Scrolling\" (Mouse settings, Wheel) to 1 or more\n",
    .barsHeading = "  bars under an \"OIS Collection Window\": ",
    .barsFirst = "first ",
    .barsLast = ", last %s (top %d)",
    .barsFromAFreshStart =
        " (from a fresh start: the engine keeps the first bar of an earlier tilt until a tilt over an \"OIS "
        "Collection Window\", so its first bar can differ)\n",
};

// The members stand in the order of the struct, as designated initializers must, and each
// placeholder keeps the type and position it has in English, since one argument list serves both
// tables. A member left out here would still compile and be a null pointer. Spacing follows
// Japanese: keyRight joins the word for arrow key without a space, and the tilt fragments end in a
// particle so that sendsNothing and actionsHeading can complete the sentence. Where the word order
// would differ, as in oneArgumentAtMost, the sentence is built so that the surplus argument still
// comes before the first one.
constexpr ProbeTexts kJapanese{
    .usage =
        "使い方: tiltprobe [--watch | --help]\n"
        "  カーソルの下のウィンドウで右へのチルトが何をするかを表示します: チルト エンジンが見るウィンドウ、\n"
        "  当てはまる規則、送るはずのメッセージ。実際には何も送りません。\n"
        "  --watch  0.5 秒ごとに見直し、答えが変わるたびに表示します (Ctrl+C で終了)\n"
        "  最初に、チルト エンジン KivTilt が動いているか、ほかのマウス プログラムのウィンドウのために次のチルトで\n"
        "  終了するかを示します。\n"
        "  出力: ユーザーの言語 (日本語か英語) で、コンソールにはそのまま、ファイルやパイプには UTF-8 で書きます。\n",
    .writeFailed = "tiltprobe: 出力を書き込めませんでした\n",
    .oneArgumentAtMost = "tiltprobe: 引数は一つまでです: \"%s\" (\"%s\" のあと) は余分です\n",
    .unknownArgument = "tiltprobe: 不明な引数です: \"%s\"\n",
    .none = "なし",
    .theDesktop = " (デスクトップ)",
    .becauseFocusScrolls = "フォーカス ウィンドウに WS_HSCROLL がある",
    .becauseXpsViewer = "XPS ビューアーのフォーカス ウィンドウ",
    .becauseOpera = "\"OperaWindowClass\" のフォーカス ウィンドウ",
    .becauseSweepAtl = "探索で見つかった \"ATL:2E8543C0\"",
    .becauseSweepInternetExplorer = "探索で見つかった \"Internet Explorer_Server\"",
    .becauseSweepNotifySinkBar = "\"CtrlNotifySink\" の下の水平の \"ScrollBar\"",
    .becauseSweepBar = "探索で見つかった水平スクロール バー",
    .becauseOisCollection = "カーソルの下の \"OIS Collection Window\": 最初か最後のバー",
    .becauseTreeView = "カーソルの下の \"SysTreeView32\"",
    .becauseMdiClient = "カーソルの下の \"MDIClient\"",
    .becauseCornerDialog = "フォーカス ウィンドウの角の下の \"#32770\"",
    .becauseCornerNuiScrollbar = "フォーカス ウィンドウの角の下の \"NUIScrollbar\"",
    .becausePublisherPage = "カーソルの下の \"MSPPage\"、lParam はその角の下のウィンドウ",
    .keyRight = "右",
    .keyLeft = "左",
    .ruleTap = "規則: %s: %s矢印キーを押します。",
    .ruleTapNoScrollRule = "当てはまるスクロールの規則がないので、スクロールのメッセージは送りません\n",
    .ruleTapThenPage = "続いてカーソルの下の \"MSPPage\": フォーカス ウィンドウをスクロールします\n",
    .ruleTapThenScrollRules = "続いてスクロールの規則\n",
    .ruleBlockedUnderCursor =
        "規則: カーソルの下のリスト ビュー、タブ、ステータス バー、ダイアログ ボックスには何も送りません\n",
    .ruleOwnThread = "規則: ウィンドウはエンジン自身のスレッドのものです: 何も送りません\n",
    .ruleJoinFailed = "規則: ウィンドウのスレッドの入力に接続できません: 何も送りません\n",
    .ruleNoFocus = "規則: そのスレッドにフォーカス ウィンドウがありません: 何も送りません\n",
    .ruleBlockedFocus = "規則: フォーカス ウィンドウのエディット ボックスとリスト ビューには何も送りません\n",
    .ruleFocusScrolls = "規則: フォーカス ウィンドウに WS_HSCROLL があります: それをスクロールします\n",
    .rulePublisher =
        "規則: \"MSWinPub\" のフォーカス ウィンドウ: その親の子孫の探索、カーソルの下のウィンドウ、"
        "フォーカス ウィンドウの角の下のウィンドウ\n",
    .rulePageUnderCursor = "規則: カーソルの下の \"MSPPage\": フォーカス ウィンドウをスクロールします\n",
    .ruleNoRule = "規則: 当てはまる規則がありません: 何も送りません\n",
    .otherMouseProgram =
        "ほかのマウス プログラムのウィンドウ (クラス \"PLX4E08_MOUSE_HSCROLL\"、タイトル \"PLX4E08_MOUSE\") "
        "が開いています",
    .whatToDo =
        "二つは一緒に働きません: そのプログラムを終了してから、KivTilt.exe (または KivStart.exe でスイート全体) "
        "を起動してください",
    .engineRunning = "チルト エンジン: KivTilt は動いています\n",
    .engineRunningButOther =
        "チルト エンジン: KivTilt は動いていますが、%s。そのため次のチルトで自ら終了し、そのチルトには何も"
        "送りません。%s\n",
    .engineNotRunningAndOther =
        "チルト エンジン: KivTilt は動いていません。また、%s。KivTilt は最初のチルトで自ら終了します。%s\n",
    .engineNotRunning =
        "チルト エンジン: KivTilt は動いていません。チルトしても、システム自身の横ホイールのメッセージの"
        "ほかは何も送られません。スイートのフォルダーの KivTilt.exe (または KivStart.exe でスイート全体) "
        "を起動してください\n",
    .tiltIfRunning = "KivTilt が動いていれば、右へのチルトは",
    .tiltWithoutOther = "ほかのマウス プログラムのウィンドウがなければ、右へのチルトは",
    .tiltNow = "右へのチルトは",
    .systemMessage = "プログラムにはシステム自身の横ホイールのメッセージ (WM_MOUSEHWHEEL) は届きます",
    .sendsNothing = "%s何も送りません。%s\n",
    .actionsHeading = "%s次のことをします:\n",
    .tapLine = "  %s矢印キーを押す (%s)\n",
    .codesThen = " に続けて ",
    .postLine = "  %llu 回 post: WM_HSCROLL %s、宛先 %s、lParam %s (%s)\n",
    .noScrollMessage = "  スクロールのメッセージは送りません: %s\n",
    .cursorLine = "カーソルの位置 (%d, %d)、水平スクロールの文字数: %d\n",
    .underCursorNone = "カーソルの下のウィンドウ: なし\n",
    .underCursor = "カーソルの下のウィンドウ: %s、スレッド %u\n",
    .parents = "  親: %s\n",
    .focusNotLookedUp = "そのスレッドのフォーカス ウィンドウ: 調べません\n",
    .focusUnknown = "そのスレッドのフォーカス ウィンドウ: 不明\n",
    .focusNone = "そのスレッドのフォーカス ウィンドウ: なし\n",
    .focus = "そのスレッドのフォーカス ウィンドウ: %s、スタイル 0x%08X\n",
    .zeroCharacters =
        "  システムの水平スクロールの設定が %d 文字なので、この規則はスクロールのメッセージを送りません: "
        "マウスの設定の「ホイール」で「水平スクロール」を 1 以上にしてください\n",
    .barsHeading = "  \"OIS Collection Window\" の下のバー: ",
    .barsFirst = "最初 ",
    .barsLast = "、最後 %s (上端 %d)",
    .barsFromAFreshStart =
        " (起動直後の状態で: エンジンは \"OIS Collection Window\" の上でチルトするまで前のチルトの最初の"
        "バーを覚えているので、最初のバーは違うことがあります)\n",
};

// clang-format on

}  // namespace

// Any value other than Japanese gets English, so a language without a table of its own still has
// readable output. Both tables are constants with static lifetime: the reference and the pointers
// in it stay valid until the program ends, and the caller frees nothing. Switching languages means
// calling again, since a reference already obtained stays with its table.
const ProbeTexts& probeTexts(UiLanguage language) {
    return language == UiLanguage::Japanese ? kJapanese : kEnglish;
}

}  // namespace kiv::tilt
